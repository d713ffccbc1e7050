// Series and movie details: the panel's body and the same answer passed on by the relay must give
// the same details or the same failure.

#include <QByteArray>

#include "data/catalog/xtream_json.h"
#include "data/catalog/xtream_mapping.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

// A fixed list entry handed to both detail mappings, so any difference between direct and relayed
// details comes from the answer alone.
MediaItem listed(ContentType type) {
  MediaItem item;
  item.id = QStringLiteral("vod_7");
  item.name = QStringLiteral("Listed Name");
  item.type = type;
  item.streamId = QStringLiteral("7");
  item.categoryId = QStringLiteral("3");
  item.logo = QStringLiteral("http://img.example/7.png");
  item.containerExtension = QStringLiteral("mkv");
  item.rating = QStringLiteral("6.5");
  return item;
}

// Joins the series and movie outcomes with a line break, so one comparison covers both mappings,
// failures included.
std::string details(const XtreamJson& answer) {
  return fuzz::outcome([&] {
           return fuzz::text(XtreamMapping::seriesInfo(answer, listed(ContentType::series)));
         }) +
         "\n" + fuzz::outcome([&] {
           return fuzz::text(XtreamMapping::vodInfo(answer, listed(ContentType::vod)));
         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<XtreamJson> decoded = fuzz::relayable(body);
  // A body that fuzz::relayable gives no answer for has no relayed form to compare, so the run
  // ends.
  if (!decoded) return 0;
  const std::string direct = details(*decoded);
  // Rebuilds the answer from its decoded value, as the relay hands it on.
  const std::string relayed = details(XtreamJson::fromValue(decoded->toValue()));
  fuzz::expectSame("relayed details differ", direct, relayed);
  return 0;
}
