// Guide answers: the panel's body and the relayed answer must give the same programmes, each with
// a start and end in range and a progress between 0 and 1 at any time. Each programme, kept and
// read back, names the same instants; a kept object of any other shape reads without a crash.

#include <QByteArray>

#include "data/catalog/xtream_json.h"
#include "data/catalog/xtream_mapping.h"
#include "fuzz_support.h"
#include "storage/guide_cache.h"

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

// A programme as the guide cache keeps it must come back the same, whatever the zone it was made
// in.
void expectKeptAlike(const QList<EpgProgram>& programs) {
  for (const EpgProgram& p : programs) {
    const std::optional<EpgProgram> back = GuideCache::fromKeptForm(GuideCache::keptForm(p));
    fuzz::expectTrue("kept programme unread", back.has_value(), fuzz::text(p.toJson()));
    fuzz::expectTrue("kept programme moved",
                     back->start.isAtSameMomentAs(p.start) && back->end.isAtSameMomentAs(p.end) &&
                         back->title == p.title && back->description == p.description &&
                         back->channelId == p.channelId,
                     fuzz::text(p.toJson()) + "\n" + fuzz::text(back->toJson()));
  }
}

// The body's objects as kept entries of a tampered file: read or refused, never a crash.
void readAsKept(const boost::json::value& value) {
  if (!value.is_array()) return;
  for (const boost::json::value& element : value.get_array()) {
    if (!element.is_object()) continue;
    fuzz::outcome([&] {
      const std::optional<EpgProgram> p = GuideCache::fromKeptForm(element.get_object());
      return p ? fuzz::text(p->toJson()) : std::string("older form");
    });
  }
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
  fuzz::outcome([&] {
    expectKeptAlike(XtreamMapping::epgListings(*decoded, QStringLiteral("9")));
    return std::string();
  });
  readAsKept(decoded->toValue());
  return 0;
}
