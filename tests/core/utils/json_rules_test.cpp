/*
 * Checks the JSON helpers that read Boost.JSON values into Qt and DateTime types, format values as
 * text and write JSON strings directly. The member readers are held to their type rules: which
 * kinds they accept, which give an empty optional and which throw ParseException. The direct
 * string writer is compared byte for byte with Boost's serializer.
 */
#include "core/utils/json_rules.h"

#include "core/errors/parse_exception.h"

#include <gtest/gtest.h>

using namespace orvane;
namespace json = boost::json;

TEST(JsonRules, LenientDateReading) {
  struct Case {
    const char* json;
    std::optional<qint64> ms;  // expected milliseconds since the epoch, local time
  };
  // Only ten-digit integers (seconds) and thirteen-digit integers (milliseconds) become dates.
  // Other numbers and non-numbers give no date rather than an error, and the dates that are built
  // are local.
  const Case cases[] = {
      {"1700000000", 1'700'000'000'000},     // ten digits: seconds
      {"1700000000123", 1'700'000'000'123},  // thirteen digits: milliseconds
      {"999999999", std::nullopt},
      {"0", std::nullopt},
      {"-1700000000", std::nullopt},
      {"1700000000.0", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
      {"[1700000000]", std::nullopt},
      {"\"not a date\"", std::nullopt},
  };
  for (const Case& c : cases) {
    const json::value v = json::parse(c.json);
    const auto date = readLenientDate(&v);
    ASSERT_EQ(date.has_value(), c.ms.has_value()) << c.json;
    if (!date) continue;
    EXPECT_EQ(date->millisecondsSinceEpoch(), *c.ms) << c.json;
    EXPECT_FALSE(date->isUtc()) << c.json;
  }
  const json::value iso = json::parse("\"2024-01-02T03:04:05.006Z\"");
  // A string is read as an ISO date and keeps its UTC zone, unlike the numeric forms.
  EXPECT_EQ(readLenientDate(&iso), DateTime::utc(2024, 1, 2, 3, 4, 5, 6));
  EXPECT_FALSE(readLenientDate(nullptr));
  // Integers too large for the date range throw instead of giving no date, even at the full
  // unsigned 64-bit maximum.
  for (const char* tooFar : {"8640000000000001", "18446744073709551615"}) {
    const json::value v = json::parse(tooFar);
    EXPECT_THROW(readLenientDate(&v), ParseException) << tooFar;
  }
}

TEST(JsonRules, TextFormOfAnyValue) {
  // Doubles keep a ".0" when integral and use the exponent form for 1e21 and 1e-7 but not
  // 0.000001. Strings inside arrays and objects are written unquoted, items are joined with ", "
  // and object keys keep their source order.
  const std::pair<const char*, const char*> cases[] = {
      {"\"abc\"", "abc"},
      {"42", "42"},
      {"-7", "-7"},
      {"18446744073709551615", "18446744073709551615"},
      {"1.0", "1.0"},
      {"2.5", "2.5"},
      {"1e21", "1e+21"},
      {"1e-7", "1e-7"},
      {"0.000001", "0.000001"},
      {"true", "true"},
      {"null", "null"},
      {"[1,\"a\",null]", "[1, a, null]"},
      {"{\"k\":1,\"j\":[]}", "{k: 1, j: []}"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(jsonTextForm(json::parse(in)), QString::fromUtf8(out)) << in;
}

TEST(JsonRules, MemberReadersEnforceTypes) {
  const json::object o = json::parse(R"({"t":"x","n":null,"i":5,"d":1234.9,"neg":-1.5,
      "b":true,"big":1e30,"date":"2024-01-01T00:00:00Z","bad":"soon"})")
                             .as_object();
  EXPECT_EQ(readText(o, "t"), QStringLiteral("x"));
  // readText needs a string; null, a missing key and a number all throw.
  EXPECT_THROW(readText(o, "n"), ParseException);
  EXPECT_THROW(readText(o, "missing"), ParseException);
  EXPECT_THROW(readText(o, "i"), ParseException);
  EXPECT_EQ(readOptionalText(o, "n"), std::nullopt);
  EXPECT_EQ(readOptionalText(o, "missing"), std::nullopt);
  EXPECT_THROW(readOptionalText(o, "b"), ParseException);
  EXPECT_TRUE(readBool(o, "b"));
  // readBool reads null as false but throws on a string.
  EXPECT_FALSE(readBool(o, "n"));
  EXPECT_THROW(readBool(o, "t"), ParseException);
  EXPECT_EQ(readOptionalInt(o, "i"), 5);
  EXPECT_THROW(readOptionalInt(o, "d"), ParseException);
  // Truncation goes toward zero (1234.9 gives 1234, -1.5 gives -1), and a double outside the
  // integer range throws.
  EXPECT_EQ(readOptionalTruncated(o, "d"), 1234);
  EXPECT_EQ(readOptionalTruncated(o, "neg"), -1);
  EXPECT_THROW(readOptionalTruncated(o, "big"), ParseException);
  EXPECT_THROW(readOptionalTruncated(o, "t"), ParseException);
  EXPECT_EQ(readDate(o, "date"), DateTime::utc(2024));
  EXPECT_THROW(readDate(o, "bad"), ParseException);
  // Unreadable date text gives no value, but a non-string member still throws.
  EXPECT_EQ(readOptionalDateText(o, "bad"), std::nullopt);
  EXPECT_THROW(readOptionalDateText(o, "i"), ParseException);
}

TEST(JsonRules, DirectStringWriterMatchesSerializer) {
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("quote \" backslash \\ slash / tab \t nl \n cr \r bs \b ff \f"),
      QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F),
      QStringLiteral("Türkçe ş ğ — 中文 \U0001F600"),
  };
  for (const QString& text : texts) {
    std::string direct;
    appendJsonString(direct, text);
    // The direct writer must match the serializer byte for byte on escapes, control characters,
    // DEL and characters outside the BMP, and parsing its output must give back the original text.
    EXPECT_EQ(direct, json::serialize(json::value(toJsonString(text)))) << direct;
    EXPECT_EQ(jsonText(json::parse(direct).as_string()), text);
  }
  std::string lone;
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b'};
  // An unpaired surrogate is written as U+FFFD, whose UTF-8 bytes are EF BF BD.
  appendUtf8(lone, QStringView(loneSurrogate, 3));
  EXPECT_EQ(lone,
            "a\xEF\xBF\xBD"
            "b");
}

TEST(JsonRules, WholeTexts) {
  EXPECT_THROW(parseJsonText("{not json"), ParseException);
  EXPECT_THROW(requireObject(parseJsonText("[1]"), "root"), ParseException);
  // Written text keeps the key order of the input and the compact form of the serializer.
  EXPECT_EQ(writeJsonText(parseJsonText(R"({"b":1,"a":[null,"x"]})")), R"({"b":1,"a":[null,"x"]})");
}
