#include "shared/models/optional_text.h"
#include "shared/models/catalog_snapshot.h"
#include "shared/models/catalog_text_reader.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

using namespace orvane;
namespace json = boost::json;

// Absent and empty are different values and must stay so through every way a record is copied,
// written and read back: the map reader, the direct text writer and the cache's text reader.
TEST(OptionalText, AbsentEmptyAndPresentStayApartThroughEveryForm) {
  struct Case {
    const char* label;
    OptionalText value;
    bool present;
    const char* jsonValue;
  };
  const Case cases[] = {
      {"default", OptionalText(), false, "null"},
      {"nullopt", std::nullopt, false, "null"},
      {"empty std::optional", std::optional<QString>(), false, "null"},
      {"null QString given as a value", QString(), true, R"("")"},
      {"std::optional holding a null QString", std::optional<QString>(QString()), true, R"("")"},
      {"empty literal", QStringLiteral(""), true, R"("")"},
      {"empty from UTF-8", QString::fromUtf8(""), true, R"("")"},
      {"text", QStringLiteral("Örnek \"a\"/b"), true, R"("Örnek \"a\"/b")"},
  };
  const auto key = [](const Case& c) {
    return c.present ? QString(QStringLiteral("+") + *c.value) : QString();
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.value.has_value(), c.present);
    EXPECT_EQ(bool(c.value), c.present);
    EXPECT_EQ(c.value == std::nullopt, !c.present);
    EXPECT_EQ(c.value != std::nullopt, c.present);
    const std::optional<QString> asOptional = c.value;
    EXPECT_EQ(asOptional.has_value(), c.present);
    EXPECT_EQ(OptionalText(asOptional), c.value);
    EXPECT_EQ(c.value.value_or(QStringLiteral("-")), c.present ? *c.value : QStringLiteral("-"));
    if (c.present)
      EXPECT_FALSE(c.value->isNull());
    else
      EXPECT_THROW((void)c.value.value(), std::bad_optional_access);

    // Equality between values: same presence and, when present, same text.
    for (const Case& other : cases) {
      EXPECT_EQ(c.value == other.value, key(c) == key(other)) << other.label;
      EXPECT_EQ(c.value != other.value, key(c) != key(other)) << other.label;
    }

    MediaItem item;
    item.id = QStringLiteral("vod_1");
    item.name = QStringLiteral("Bir");
    item.type = ContentType::vod;
    item.categoryId = c.value;  // shared by the cache reader
    item.logo = c.value;
    item.cover = c.value;  // repeats the logo's bytes
    item.plot = c.value;
    const std::string text = json::serialize(item.toJson());
    for (const char* field : {"categoryId", "logo", "cover", "plot"})
      EXPECT_NE(text.find('"' + std::string(field) + "\":" + c.jsonValue + ','), std::string::npos)
          << field << " in " << text;
    std::string direct;
    item.appendJsonText(direct);
    EXPECT_EQ(direct, text);

    CatalogSnapshot snapshot;
    snapshot.vodStreams = {item};
    const std::string cacheText = snapshot.toJsonText();
    const MediaItem fromMap = MediaItem::fromJson(json::parse(text).as_object());
    const CatalogSnapshot fromCache = readCatalogText(cacheText);
    ASSERT_EQ(fromCache.vodStreams.size(), 1);
    for (const MediaItem& back : {fromMap, fromCache.vodStreams[0]}) {
      EXPECT_EQ(back, item);
      for (const OptionalText& read : {back.categoryId, back.logo, back.cover, back.plot}) {
        EXPECT_EQ(read.has_value(), c.present);
        EXPECT_EQ(read, c.value);
      }
      EXPECT_EQ(json::serialize(back.toJson()), text);
    }
    EXPECT_EQ(fromCache.toJsonText(), cacheText);

    // copyWith: a given value replaces the field (empty included); none keeps it.
    MediaItem base = item;
    base.plot = QStringLiteral("eski");
    const MediaItem changed = base.copyWith({.plot = c.value});
    EXPECT_EQ(changed.plot, c.present ? c.value : base.plot);

    // Record equality sees the difference between absent and empty.
    MediaItem absent = item;
    absent.categoryId = std::nullopt;
    EXPECT_EQ(item == absent, !c.present);
  }
}
