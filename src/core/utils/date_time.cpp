/*
 * Implements DateTime as a microsecond count since the Unix epoch plus a UTC flag, and converts to
 * calendar fields with its own day-count arithmetic on the proleptic Gregorian calendar. Local
 * time enters only through the offset Qt reports at an instant, and through QDateTime when a local
 * wall reading is turned into an instant. Construction goes through range-checked factories that
 * throw std::out_of_range, while tryParse reads a bounded ISO-8601 subset and returns nullopt
 * instead. appendIso writes the form the reader accepts, ending in Z only for UTC values.
 */
#include "core/utils/date_time.h"

#include <QHashFunctions>
#include <stdexcept>

namespace orvane {

namespace {

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerDay = 86'400 * kUsPerSecond;
constexpr qint64 kJulianDayOfEpoch = 2'440'588;

// Rounds toward negative infinity where / truncates: floorDiv(-1, 1000) is -1, not 0, so instants
// before the epoch land on the previous day or millisecond.
constexpr qint64 floorDiv(qint64 a, qint64 b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
constexpr qint64 daysFromCivil(qint64 y, int m, int d) {
  // Counts years from March so the leap day falls at the end of the year. Check at the epoch day:
  // y 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 is 0.
  y -= m <= 2;
  const qint64 era = floorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

struct Civil {
  qint64 year;
  int month;
  int day;
};

// Inverse of daysFromCivil: it finds the 400-year era, the year within it, then the March-based
// month, moving January and February into the next calendar year.
constexpr Civil civilFromDays(qint64 z) {
  z += 719'468;
  const qint64 era = floorDiv(z, 146'097);
  const qint64 doe = z - era * 146'097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

bool isLeapYear(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(qint64 y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Wall-clock microseconds as if the calendar fields were UTC; months and all smaller fields may
// be out of range and roll over.
qint64 wallMicroseconds(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                        qint64 second, qint64 us) {
  // Month 13 becomes January of the next year, and month 0 becomes December of the year before,
  // since floorDiv(-1, 12) is -1. Days past the month's end run on through daysFromCivil, so day
  // 32 of January is the first of February.
  year += floorDiv(month - 1, 12);
  const int m = static_cast<int>(month - 1 - floorDiv(month - 1, 12) * 12) + 1;
  const qint64 days = daysFromCivil(year, m, 1) + day - 1;
  return days * kUsPerDay + ((hour * 60 + minute) * 60 + second) * kUsPerSecond + us;
}

int localOffsetSecondsAt(qint64 us) {
  const qint64 ms = floorDiv(us, 1000);
  // Outside what DateTime can hold, the offset is taken as 0 rather than asked of Qt.
  if (ms < -DateTime::kMaxMilliseconds || ms > DateTime::kMaxMilliseconds) return 0;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
}

// The instant at which local wall-clock time shows `wallUs`.
qint64 localWallToInstant(qint64 wallUs) {
  const qint64 wallMs = floorDiv(wallUs, 1000);
  const qint64 subMs = wallUs - wallMs * 1000;
  // Splits the wall count into whole days and milliseconds of the day so that QDate and QTime can
  // be built; subMs carries the microseconds Qt cannot hold.
  const qint64 days = floorDiv(wallMs, 86'400'000);
  const QDate date = QDate::fromJulianDay(days + kJulianDayOfEpoch);
  const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(wallMs - days * 86'400'000));
  const QDateTime local(date, time, Qt::LocalTime);
  if (local.isValid()) return local.toMSecsSinceEpoch() * 1000 + subMs;
  // A wall time skipped by a clock change: use the offset in force just before it.
  return wallUs - qint64(localOffsetSecondsAt(wallUs - kUsPerDay)) * kUsPerSecond;
}

// A little beyond the years that kMaxMicroseconds reaches (-271,821 to 275,760); inRange
// decides the exact edge.
constexpr qint64 kMinYear = -271'822;
constexpr qint64 kMaxYear = 275'761;

bool inRange(qint64 us) {
  return us >= -DateTime::kMaxMicroseconds && us <= DateTime::kMaxMicroseconds;
}

// Writes a non-negative value in decimal, left-padded with zeros to width but never cut: 7 at
// width 3 gives 007, and 12345 at width 4 gives 12345.
void appendPadded(std::string& out, qint64 value, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buf[--n]);
}

// Reads the ISO-8601 forms listed in the header. Years have four digits, or four to six after
// a sign.
class IsoReader {
 public:
  explicit IsoReader(std::string_view s) : s_(s) {}

  std::optional<DateTime> read() {
    const bool signedYear = !s_.empty() && (s_[0] == '+' || s_[0] == '-');
    // Signed years try six, then five, then four digits, each attempt from the start; unsigned
    // years take exactly four.
    for (int digits = signedYear ? 6 : 4; digits >= 4; --digits) {
      i_ = 0;
      if (auto value = readWithYearDigits(signedYear, digits)) return value;
    }
    return std::nullopt;
  }

 private:
  bool isDigit(size_t at) const { return at < s_.size() && s_[at] >= '0' && s_[at] <= '9'; }
  bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool twoDigitsAt(size_t at) const { return isDigit(at) && isDigit(at + 1); }

  bool number(int digits, qint64& out) {
    out = 0;
    for (int k = 0; k < digits; ++k, ++i_) {
      if (!isDigit(i_)) return false;
      out = out * 10 + (s_[i_] - '0');
    }
    return true;
  }

  // Optional ":" then two digits, taken only when the digits are there.
  bool optionalPair(qint64& out) {
    // The colon is consumed only when two digits follow it, so a trailing lone colon is left for
    // the final length check to refuse.
    const size_t at = peek(':') ? i_ + 1 : i_;
    if (!twoDigitsAt(at)) return false;
    i_ = at;
    return number(2, out);
  }

  std::optional<DateTime> readWithYearDigits(bool signedYear, int yearDigits) {
    const bool negative = signedYear && s_[0] == '-';
    if (signedYear) ++i_;
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!number(yearDigits, year)) return std::nullopt;
    if (negative) year = -year;
    // Six-digit years reach beyond what the microsecond count holds: the arithmetic below
    // would overflow, so such years are refused before it.
    if (year < kMinYear || year > kMaxYear) return std::nullopt;
    // Each date separator is optional, so both the basic and the extended forms read.
    if (peek('-')) ++i_;
    if (!number(2, month)) return std::nullopt;
    if (peek('-')) ++i_;
    if (!number(2, day)) return std::nullopt;
    std::optional<qint64> offsetUs;
    if (i_ < s_.size()) {
      if (!peek('T') && !peek(' ')) return std::nullopt;
      ++i_;
      if (!number(2, hour)) return std::nullopt;
      // Minutes and seconds are each optional, but a fraction is read only after both are present.
      if (optionalPair(minute) && optionalPair(second) && (peek('.') || peek(','))) {
        ++i_;
        if (!readFraction(fraction)) return std::nullopt;
      }
      if (!readZone(offsetUs)) return std::nullopt;
    }
    if (i_ != s_.size()) return std::nullopt;
    // Fields are checked only after the whole text is consumed; hour 24 and second 60 are refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)) ||
        hour > 23 || minute > 59 || second > 59)
      return std::nullopt;
    const qint64 wall = wallMicroseconds(year, month, day, hour, minute, second, fraction);
    // Text without a zone is taken as local wall time.
    const qint64 instant = offsetUs ? wall - *offsetUs : localWallToInstant(wall);
    if (!inRange(instant)) return std::nullopt;
    return DateTime::fromMicrosecondsSinceEpoch(instant, offsetUs.has_value());
  }

  // Fraction digits beyond microseconds are dropped.
  bool readFraction(qint64& us) {
    // Needs at least one digit and keeps six: .5 becomes 500000 us, and .1234567 becomes 123456.
    if (!isDigit(i_)) return false;
    us = 0;
    int k = 0;
    for (; isDigit(i_); ++i_, ++k)
      if (k < 6) us = us * 10 + (s_[i_] - '0');
    for (; k < 6; ++k) us *= 10;
    return true;
  }

  bool readZone(std::optional<qint64>& offsetUs) {
    const size_t start = i_;
    // A space may come before the zone; if no zone follows it, i_ is rewound so the space is not
    // consumed.
    if (peek(' ')) ++i_;
    if (peek('Z') || peek('z')) {
      ++i_;
      offsetUs = 0;
      return true;
    }
    if (peek('+') || peek('-')) {
      const bool negative = peek('-');
      ++i_;
      qint64 hours = 0, minutes = 0;
      if (!number(2, hours)) return false;
      optionalPair(minutes);
      if (hours > 23 || minutes > 59) return false;
      // +05:30 or +0530 gives 19800 s, and -03 gives -10800 s, since the minutes are optional.
      offsetUs = (negative ? -1 : 1) * (hours * 3600 + minutes * 60) * kUsPerSecond;
      return true;
    }
    i_ = start;
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

struct DateTime::Fields {
  qint64 year;
  int month, day, hour, minute, second, microsecond;
};

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc) {
  if (!inRange(us)) throw std::out_of_range("date-time out of range");
  return DateTime(us, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool isUtc) {
  if (ms < -kMaxMilliseconds || ms > kMaxMilliseconds)
    throw std::out_of_range("date-time out of range");
  return DateTime(ms * 1000, isUtc);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
  return fromMicrosecondsSinceEpoch(
      wallMicroseconds(year, month, day, hour, minute, second, millisecond * 1000LL + microsecond),
      true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
  const qint64 wall =
      wallMicroseconds(year, month, day, hour, minute, second, millisecond * 1000LL + microsecond);
  return fromMicrosecondsSinceEpoch(localWallToInstant(wall), false);
}

DateTime DateTime::now() { return fromQDateTime(QDateTime::currentDateTime()); }

DateTime DateTime::nowUtc() { return now().toUtc(); }

DateTime DateTime::fromQDateTime(const QDateTime& value) {
  // Only a UTC spec marks the value as UTC; other specs keep their instant but are shown in local
  // time afterwards.
  return fromMillisecondsSinceEpoch(value.toMSecsSinceEpoch(), value.timeSpec() == Qt::UTC);
}

std::optional<DateTime> DateTime::tryParse(std::string_view utf8) {
  if (utf8.size() > 64) return std::nullopt;
  return IsoReader(utf8).read();
}

// Only ASCII text is read, and the length cap above keeps the copy inside the 64-byte buffer.
std::optional<DateTime> DateTime::tryParse(QStringView text) {
  if (text.size() > 64) return std::nullopt;
  char buf[64];
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c > 0x7F) return std::nullopt;
    buf[i] = static_cast<char>(c);
  }
  return tryParse(std::string_view(buf, static_cast<size_t>(text.size())));
}

DateTime::Fields DateTime::fields() const {
  // Shifts the instant by the offset in force at it and splits with floorDiv: one microsecond
  // before the epoch in UTC gives the previous day at 23:59:59.999999.
  const qint64 wall = us_ + qint64(offsetFromUtcSeconds()) * kUsPerSecond;
  const qint64 days = floorDiv(wall, kUsPerDay);
  const qint64 ofDay = wall - days * kUsPerDay;
  const Civil c = civilFromDays(days);
  const qint64 seconds = ofDay / kUsPerSecond;
  return {c.year,
          c.month,
          c.day,
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60),
          static_cast<int>(ofDay % kUsPerSecond)};
}

int DateTime::offsetFromUtcSeconds() const { return utc_ ? 0 : localOffsetSecondsAt(us_); }

void DateTime::appendIso(std::string& out) const {
  const Fields f = fields();
  // Years beyond four digits take a sign and six digits, the form IsoReader tries first.
  if (f.year >= -9999 && f.year <= 9999) {
    if (f.year < 0) out.push_back('-');
    appendPadded(out, f.year < 0 ? -f.year : f.year, 4);
  } else {
    out.push_back(f.year < 0 ? '-' : '+');
    appendPadded(out, f.year < 0 ? -f.year : f.year, 6);
  }
  out.push_back('-');
  appendPadded(out, f.month, 2);
  out.push_back('-');
  appendPadded(out, f.day, 2);
  out.push_back('T');
  appendPadded(out, f.hour, 2);
  out.push_back(':');
  appendPadded(out, f.minute, 2);
  out.push_back(':');
  appendPadded(out, f.second, 2);
  out.push_back('.');
  // Milliseconds are always written, and the remaining three digits only when non-zero: 123456 us
  // gives .123456, and 123000 gives .123.
  appendPadded(out, f.microsecond / 1000, 3);
  if (f.microsecond % 1000 != 0) appendPadded(out, f.microsecond % 1000, 3);
  // Local values carry no offset, so parsing the string back reads them as local wall time.
  if (utc_) out.push_back('Z');
}

QString DateTime::toIsoString() const {
  std::string out;
  appendIso(out);
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// Floors, so one microsecond before the epoch is millisecond -1.
qint64 DateTime::millisecondsSinceEpoch() const noexcept { return floorDiv(us_, 1000); }

qint64 DateTime::wholeSecondsTo(const DateTime& other) const noexcept {
  // Seconds and the microseconds left over, each of which fits; the difference of the two
  // microsecond counts may not.
  const qint64 fromSeconds = floorDiv(us_, kUsPerSecond);
  const qint64 toSeconds = floorDiv(other.us_, kUsPerSecond);
  const qint64 seconds = toSeconds - fromSeconds;
  // Example: from 0.9 s to 2.1 s gives seconds 2 and rest -800000 us, so the result is 1; the
  // result truncates toward zero in both directions.
  const qint64 rest = (other.us_ - toSeconds * kUsPerSecond) - (us_ - fromSeconds * kUsPerSecond);
  if (seconds > 0 && rest < 0) return seconds - 1;
  if (seconds < 0 && rest > 0) return seconds + 1;
  return seconds;
}

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

int DateTime::year() const { return static_cast<int>(fields().year); }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::millisecond() const { return fields().microsecond / 1000; }
// Only the microseconds below the millisecond, 0 to 999; millisecond() holds the rest.
int DateTime::microsecond() const { return fields().microsecond % 1000; }

size_t qHash(const DateTime& value, size_t seed) noexcept {
  // The UTC flag enters the hash alongside the instant.
  return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}

}  // namespace orvane
