/*
 * Checks the DateTime value type by building values with utc, local and the epoch factories,
 * writing them with toIsoString and reading them back with tryParse. The cases cover year signs
 * and padding, fraction digits, zone offsets, rejected texts and the edges of the representable
 * range. FixedZone pins the process time zone so that local wall-clock results are fixed numbers,
 * and it restores the previous setting after each test.
 */
#include "core/utils/date_time.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace orvane;

namespace {

// Runs a test in a fixed zone three hours east of UTC, without daylight saving.
class FixedZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whether TZ was set is recorded on its own, because qgetenv gives an empty array both when TZ
    // is unset and when it is set to empty.
    saved_ = qgetenv("TZ");
    hadTz_ = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "<+03>-3");
    // tzset makes the C library re-read TZ, so local conversions see the new zone from here on.
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    // Reapplied after restoring TZ, so later tests do not keep the fixed zone.
    tzset();
  }

 private:
  QByteArray saved_;
  bool hadTz_ = false;
};

// Microseconds in one second.
constexpr qint64 kUs = 1'000'000;

}  // namespace

TEST(DateTime, WritesMillisecondsAndMicrosecondsOnlyWhenPresent) {
  struct Case {
    DateTime value;
    const char* iso;
  };
  // Milliseconds are always written and microseconds only when they are nonzero. Years outside 0
  // to 9999 get a sign and six digits, while year -5 keeps four digits after its sign. Month 13
  // rolls over into January of the next year.
  const Case cases[] = {
      {DateTime::utc(2024, 3, 5, 7, 8, 9), "2024-03-05T07:08:09.000Z"},
      {DateTime::utc(2024, 3, 5, 7, 8, 9, 120), "2024-03-05T07:08:09.120Z"},
      {DateTime::utc(2024, 3, 5, 7, 8, 9, 120, 7), "2024-03-05T07:08:09.120007Z"},
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999), "1969-12-31T23:59:59.999999Z"},
      {DateTime::utc(12, 1, 1), "0012-01-01T00:00:00.000Z"},
      {DateTime::utc(-5, 1, 1), "-0005-01-01T00:00:00.000Z"},
      {DateTime::utc(12345, 6, 7), "+012345-06-07T00:00:00.000Z"},
      {DateTime::utc(2024, 13, 1), "2025-01-01T00:00:00.000Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toIsoString(), QLatin1String(c.iso)) << c.iso;
}

TEST(DateTime, ReadsIsoForms) {
  struct Case {
    const char* text;
    qint64 utcMicros;  // for texts with a zone
  };
  const qint64 base = DateTime::utc(2024, 3, 5, 7, 8, 9).microsecondsSinceEpoch();
  // Omitted fields count as zero, so "07:08Z" is base minus 9 s and "07Z" is base minus 8 min 9 s.
  // Fraction digits past the sixth are dropped, so ",123456789" becomes 123456 µs. An offset of
  // "+03" means 04:08:09 UTC, which is base minus 3 h.
  const Case cases[] = {
      {"2024-03-05T07:08:09Z", base},
      {"2024-03-05 07:08:09z", base},
      {"2024-03-05T07:08:09.5Z", base + 500'000},
      {"2024-03-05T07:08:09,123456789Z", base + 123'456},
      {"2024-03-05T10:08:09+03:00", base},
      {"2024-03-05T10:08:09 +0300", base},
      {"2024-03-05T04:38:09-02:30", base},
      {"2024-03-05T07:08Z", base - 9 * kUs},
      {"2024-03-05T07Z", base - (8 * 60 + 9) * kUs},
      {"20240305T070809Z", base},
      {"+002024-03-05T07:08:09Z", base},
      {"2024-03-05T07:08:09+03", base - 3 * 3600 * kUs},
  };
  for (const Case& c : cases) {
    const auto value = DateTime::tryParse(std::string_view(c.text));
    ASSERT_TRUE(value) << c.text;
    // Every case carries a zone, and an offset folds into the instant, so the result is UTC even
    // when the text gave +03:00.
    EXPECT_TRUE(value->isUtc()) << c.text;
    EXPECT_EQ(value->microsecondsSinceEpoch(), c.utcMicros) << c.text;
  }
}

TEST(DateTime, RejectsTextsThatAreNotIsoDates) {
  // Refused texts include one-digit fields, Feb 29 in a non-leap year, hour 24, minute 60, a
  // one-digit offset, an unsigned five-digit year, surrounding whitespace and bare numbers.
  for (const char* text :
       {"", "2024", "2024-03", "2024-3-5", "2024-13-01", "2023-02-29", "2024-03-05T24:00:00",
        "2024-03-05T07:60", "2024-03-05T07:08:09.", "2024-03-05T07:08:09Zjunk",
        "2024-03-05T07:08:09+3", "2024-03-05x07:08", "12345-01-01", "2024-03-05T07:08:09Z\n",
        " 2024-03-05", "yesterday", "1700000000"}) {
    EXPECT_FALSE(DateTime::tryParse(std::string_view(text))) << text;
  }
  // Digits must be ASCII; full-width digits are refused.
  EXPECT_FALSE(DateTime::tryParse(QStringView(u"２０２４-03-05")));
}

// Six-digit years reach far beyond the representable range; they are refused, never wrapped.
TEST(DateTime, SignedYearsReadUpToTheEdgesOfTheRange) {
  for (const char* text :
       {"+600000-01-01T00:00:00Z", "-600000-01-01T00:00:00Z", "+999999-12-31T23:59:59Z",
        "-999999-01-01", "+275761-01-01", "-271822-01-01T00:00:00Z"}) {
    EXPECT_FALSE(DateTime::tryParse(std::string_view(text))) << text;
  }
  // The largest and smallest accepted instants are each other's negatives, and one second past the
  // upper one is refused.
  const auto last = DateTime::tryParse(std::string_view("+275760-09-13T00:00:00Z"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->microsecondsSinceEpoch(), DateTime::kMaxMicroseconds);
  const auto first = DateTime::tryParse(std::string_view("-271821-04-20T00:00:00Z"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->microsecondsSinceEpoch(), -DateTime::kMaxMicroseconds);
  EXPECT_FALSE(DateTime::tryParse(std::string_view("+275760-09-13T00:00:01Z")));
}

TEST(DateTime, TextWithoutZoneIsLocal) {
  // With no zone the value is local, the missing time is midnight and the written form has no Z.
  const auto value = DateTime::tryParse(QStringView(u"2024-02-29"));
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->isUtc());
  EXPECT_EQ(value->toIsoString(), QStringLiteral("2024-02-29T00:00:00.000"));
}

TEST(DateTime, EqualityKeepsZoneKindButComparisonsUseTheInstant) {
  const DateTime utc = DateTime::utc(2024, 1, 1);
  const DateTime local = utc.toLocal();
  // Equality also compares the zone kind, so a UTC value differs from its local twin at the same
  // instant; isAtSameMomentAs compares only the instant.
  EXPECT_NE(utc, local);
  EXPECT_TRUE(utc.isAtSameMomentAs(local));
  EXPECT_TRUE(utc.isBefore(utc.addMicroseconds(1)));
  EXPECT_EQ(utc.microsecondsTo(utc.addSeconds(2)), 2 * kUs);
  EXPECT_THROW(DateTime::fromMillisecondsSinceEpoch(DateTime::kMaxMilliseconds + 1),
               std::out_of_range);
}

TEST_F(FixedZone, LocalValuesWriteAndReadWallClockTime) {
  const DateTime local = DateTime::fromMicrosecondsSinceEpoch(
      DateTime::utc(2024, 3, 5, 7, 8, 9, 0, 42).microsecondsSinceEpoch(), false);
  // With TZ fixed at +03, 07:08:09 UTC is 10:08:09 local. The 42 µs forces a six-digit fraction in
  // the text.
  EXPECT_EQ(local.offsetFromUtcSeconds(), 3 * 3600);
  EXPECT_EQ(local.toIsoString(), QStringLiteral("2024-03-05T10:08:09.000042"));
  EXPECT_EQ(local.hour(), 10);
  const auto back = DateTime::tryParse(local.toIsoString());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, local);
  EXPECT_EQ(DateTime::local(2024, 3, 5, 10, 8, 9, 0, 42), local);
  // Local midnight of 1970-01-01 at +03 is 3 hours before the epoch, which is -10,800,000 ms.
  EXPECT_EQ(DateTime::local(1970).millisecondsSinceEpoch(), -3 * 3600 * 1000);
}

TEST(DateTime, RoundTripsThroughText) {
  for (qint64 us :
       {qint64(0), qint64(-1), qint64(1'700'000'000'123'456), qint64(-62'135'596'800'000'000),
        DateTime::kMaxMicroseconds, -DateTime::kMaxMicroseconds}) {
    // Each instant goes through both the UTC and the local form, and the parsed value must match
    // the zone kind too.
    for (bool utc : {true, false}) {
      const DateTime value = DateTime::fromMicrosecondsSinceEpoch(us, utc);
      const auto back = DateTime::tryParse(value.toIsoString());
      ASSERT_TRUE(back) << value.toIsoString().toStdString();
      EXPECT_EQ(*back, value) << value.toIsoString().toStdString();
    }
  }
}
