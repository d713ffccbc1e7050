#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <string>

namespace orvane {

// A point in time, exact to the microsecond, that remembers whether it is a UTC or a local-time
// value. QDateTime holds milliseconds only and writes fractions and zones differently, so the
// stored and synced date texts go through this type.
class DateTime {
 public:
  // Values are limited to 100,000,000 days either side of the Unix epoch.
  static constexpr qint64 kMaxMicroseconds = 8'640'000'000'000'000'000;
  static constexpr qint64 kMaxMilliseconds = kMaxMicroseconds / 1000;

  // The Unix epoch in UTC.
  constexpr DateTime() = default;

  // Throw std::out_of_range beyond kMaxMicroseconds.
  static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false);
  // From calendar fields; out-of-range fields roll over (month 13 is January of the next year).
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime now();
  static DateTime nowUtc();
  static DateTime fromQDateTime(const QDateTime& value);

  // Reads an ISO-8601 date or date-time: a date alone, or a date and a time separated by "T" or
  // a blank, with an optional fraction and an optional "Z" or numeric offset. A text with a zone
  // gives a UTC value, one without gives local time. Nothing for any other text.
  static std::optional<DateTime> tryParse(QStringView text);
  static std::optional<DateTime> tryParse(std::string_view utf8);

  // YYYY-MM-DDTHH:MM:SS.mmm, then three more fraction digits when there are microseconds, and
  // "Z" for UTC values only.
  QString toIsoString() const;
  void appendIso(std::string& out) const;

  qint64 microsecondsSinceEpoch() const noexcept { return us_; }
  qint64 millisecondsSinceEpoch() const noexcept;
  bool isUtc() const noexcept { return utc_; }
  DateTime toUtc() const { return DateTime(us_, true); }
  DateTime toLocal() const { return DateTime(us_, false); }
  QDateTime toQDateTime() const;

  // Calendar fields in the value's own zone.
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;
  // Offset of the value's zone from UTC at this instant, in seconds (0 for UTC values).
  int offsetFromUtcSeconds() const;

  DateTime addMicroseconds(qint64 us) const { return fromMicrosecondsSinceEpoch(us_ + us, utc_); }
  DateTime addMilliseconds(qint64 ms) const { return addMicroseconds(ms * 1000); }
  DateTime addSeconds(qint64 s) const { return addMicroseconds(s * 1'000'000); }
  // Signed microseconds from this value to `other` (positive when `other` is later); only for
  // values less than about 292,000 years apart.
  qint64 microsecondsTo(const DateTime& other) const noexcept { return other.us_ - us_; }
  // Signed whole seconds from this value to `other`, cut toward zero; exact for any two values.
  qint64 wholeSecondsTo(const DateTime& other) const noexcept;

  // Instant comparisons, whatever the zones.
  bool isBefore(const DateTime& other) const noexcept { return us_ < other.us_; }
  bool isAfter(const DateTime& other) const noexcept { return us_ > other.us_; }
  bool isAtSameMomentAs(const DateTime& other) const noexcept { return us_ == other.us_; }
  int compareTo(const DateTime& other) const noexcept {
    return us_ < other.us_ ? -1 : (us_ > other.us_ ? 1 : 0);
  }

  // Equal values name the same instant in the same kind of zone (they write the same text).
  friend bool operator==(const DateTime& a, const DateTime& b) noexcept {
    return a.us_ == b.us_ && a.utc_ == b.utc_;
  }

 private:
  constexpr DateTime(qint64 us, bool utc) : us_(us), utc_(utc) {}
  struct Fields;
  Fields fields() const;

  qint64 us_ = 0;
  bool utc_ = true;
};

size_t qHash(const DateTime& value, size_t seed = 0) noexcept;

}  // namespace orvane
