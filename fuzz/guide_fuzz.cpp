// Guide answers: the panel's body and the relayed answer must give the same programmes, each with
// a start and end in range and a progress between 0 and 1 at any time.

#include <QByteArray>

#include "data/catalog/xtream_json.h"
#include "data/catalog/xtream_mapping.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

// Programmes without a time start "now": the two readings may be a moment apart.
std::string text(const QList<EpgProgram>& programs, const DateTime& now) {
  std::string out;
  for (const EpgProgram& p : programs) {
    const auto time = [&](const DateTime& t) {
      return std::llabs(now.wholeSecondsTo(t)) < 60 ? std::string("now")
                                                    : fuzz::utf8(t.toIsoString());
    };
    out += fuzz::utf8(p.title) + "|" + time(p.start) + "|" + time(p.end) + "|" +
           fuzz::utf8(p.description.value_or("-")) + "|" + fuzz::utf8(p.channelId.value_or("-")) +
           "\n";
    for (const DateTime& at : {p.start, p.end, now, DateTime(), p.start.addMicroseconds(-1)}) {
      const double progress = p.progressAt(at);
      fuzz::expectTrue("progress beyond 0..1", progress >= 0 && progress <= 1,
                       std::to_string(progress));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<XtreamJson> decoded = fuzz::relayable(body);
  if (!decoded) return 0;
  const DateTime now = DateTime::now();
  const std::string direct = fuzz::outcome(
      [&] { return text(XtreamMapping::epgListings(*decoded, QStringLiteral("9")), now); });
  const std::string relayed = fuzz::outcome([&] {
    return text(
        XtreamMapping::epgListings(XtreamJson::fromValue(decoded->toValue()), QStringLiteral("9")),
        now);
  });
  fuzz::expectSame("relayed guide differs", direct, relayed);
  return 0;
}
