// Date-times: the byte and text readers agree, UTC values write and read back unchanged, calendar
// fields rebuild the instant they came from, and the whole-second distance and a programme's
// progress stay exact and in range for any two representable values.

#include <QString>

#include <cstring>

#include "core/utils/date_time.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

std::string form(const std::optional<DateTime>& value) {
  if (!value) return "none";
  return std::to_string(value->microsecondsSinceEpoch()) + (value->isUtc() ? "Z" : "L");
}

// Any 64-bit number folded into the representable range.
DateTime instantFrom(const uint8_t* bytes, bool utc) {
  qint64 raw = 0;
  std::memcpy(&raw, bytes, sizeof raw);
  constexpr qint64 span = DateTime::kMaxMicroseconds;
  const qint64 folded = raw % span;  // within (-span, span)
  return DateTime::fromMicrosecondsSinceEpoch(folded, utc);
}

void checkInstants(const uint8_t* data) {
  const DateTime a = instantFrom(data, true);
  const DateTime b = instantFrom(data + 8, true);
  const DateTime now = instantFrom(data + 16, false);

  const __int128 exact =
      (__int128(b.microsecondsSinceEpoch()) - a.microsecondsSinceEpoch()) / 1'000'000;
  fuzz::expectTrue("whole seconds between two values", a.wholeSecondsTo(b) == qint64(exact),
                   form(a) + " " + form(b));

  const DateTime rebuilt = DateTime::utc(a.year(), a.month(), a.day(), a.hour(), a.minute(),
                                         a.second(), a.millisecond(), a.microsecond());
  fuzz::expectSame("calendar fields rebuild another instant", form(a), form(rebuilt));
  fuzz::expectSame("UTC text reads back another instant", form(a),
                   form(DateTime::tryParse(a.toIsoString())));

  const EpgProgram program{QStringLiteral("t"), a, b};
  const double progress = program.progressAt(now);
  fuzz::expectTrue("progress beyond 0..1", progress >= 0 && progress <= 1,
                   form(a) + " " + form(b) + " " + form(now));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 24) checkInstants(data);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<DateTime> fromBytes = DateTime::tryParse(bytes);
  const QString latin1 = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  fuzz::expectSame("byte and text readers disagree", form(fromBytes),
                   form(DateTime::tryParse(QStringView(latin1))));
  if (fromBytes && fromBytes->isUtc()) {
    fuzz::expectSame("a read value writes another text", form(fromBytes),
                     form(DateTime::tryParse(fromBytes->toIsoString())));
  }
  return 0;
}
