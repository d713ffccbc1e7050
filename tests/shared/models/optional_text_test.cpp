#include "shared/models/optional_text.h"
#include "shared/models/boxed_text.h"
#include "shared/models/catalog_snapshot.h"
#include "shared/models/catalog_text_reader.h"

#include <gtest/gtest.h>

#include <QtConcurrent>
#include <boost/json.hpp>

using namespace orvane;
namespace json = boost::json;

namespace {

// Absent and empty are different values and must stay so through every way a record is copied,
// written and read back: the map reader, the direct text writer and the cache's text reader.
// The record holds both kinds of optional text (categoryId, logo and cover inline, plot boxed).
template <typename Text>
void checkAbsentEmptyAndPresentStayApart() {
  struct Case {
    const char* label;
    Text value;
    bool present;
    const char* jsonValue;
  };
  const Case cases[] = {
      {"default", Text(), false, "null"},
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
    EXPECT_EQ(Text(asOptional), c.value);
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
      const std::optional<QString> reads[] = {back.categoryId, back.logo, back.cover, back.plot};
      for (const std::optional<QString>& read : reads) {
        EXPECT_EQ(read.has_value(), c.present);
        EXPECT_TRUE(c.value == read);
      }
      EXPECT_EQ(json::serialize(back.toJson()), text);
    }
    EXPECT_EQ(fromCache.toJsonText(), cacheText);

    // copyWith: a given value replaces the field (empty included); none keeps it.
    MediaItem base = item;
    base.plot = QStringLiteral("eski");
    const MediaItem changed = base.copyWith({.plot = c.value});
    EXPECT_EQ(std::optional<QString>(changed.plot),
              std::optional<QString>(c.present ? Text(c.value) : Text(base.plot)));

    // Record equality sees the difference between absent and empty.
    MediaItem absent = item;
    absent.categoryId = std::nullopt;
    EXPECT_EQ(item == absent, !c.present);
  }
}

}  // namespace

TEST(OptionalText, AbsentEmptyAndPresentStayApartThroughEveryForm) {
  checkAbsentEmptyAndPresentStayApart<OptionalText>();
}

TEST(BoxedText, AbsentEmptyAndPresentStayApartThroughEveryForm) {
  checkAbsentEmptyAndPresentStayApart<BoxedText>();
}

// A boxed text is one pointer; copies of a record share its boxes (copying allocates nothing),
// on any thread, and a list of records may move them by plain copying as it grows.
TEST(BoxedText, CopiesShareOneBoxAcrossThreadsAndGrowingLists) {
  static_assert(sizeof(BoxedText) == sizeof(void*));
  static_assert(sizeof(OptionalText) == sizeof(QString));
  static_assert(QTypeInfo<MediaItem>::isRelocatable);

  BoxedText original = QStringLiteral("Konu");
  BoxedText copy = original;
  EXPECT_EQ(&*copy, &*original);
  BoxedText moved = std::move(copy);
  EXPECT_FALSE(copy.has_value());
  EXPECT_EQ(&*moved, &*original);
  original = QStringLiteral("Yeni");  // a new box; the copies keep the old text
  EXPECT_EQ(*moved, QStringLiteral("Konu"));
  EXPECT_EQ(*original, QStringLiteral("Yeni"));
  moved = moved;  // assigning a text to itself keeps it
  EXPECT_EQ(*moved, QStringLiteral("Konu"));

  QList<MediaItem> items;  // no reserve: grows by moving records
  for (int i = 0; i < 2000; ++i) {
    MediaItem item;
    item.id = QStringLiteral("vod_%1").arg(i);
    item.plot = QStringLiteral("Konu %1").arg(i);
    item.cast = i % 2 ? BoxedText(QStringLiteral("")) : BoxedText();
    items.append(item);
  }
  const QList<MediaItem> shared = items;
  // Each worker copies the records and drops its copies; the counts must end where they began.
  const QList<int> seen =
      QtConcurrent::blockingMapped(QList<int>{0, 1, 2, 3, 4, 5, 6, 7}, [&](int) {
        int same = 0;
        for (int round = 0; round < 20; ++round) {
          QList<MediaItem> mine = shared;
          mine.detach();
          for (qsizetype i = 0; i < mine.size(); ++i)
            same += &*mine.at(i).plot == &*shared.at(i).plot ? 1 : 0;
        }
        return same;
      });
  for (const int same : seen) EXPECT_EQ(same, 20 * 2000);
  for (int i = 0; i < 2000; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].plot, QStringLiteral("Konu %1").arg(i));
    EXPECT_EQ(items[i].cast.has_value(), i % 2 == 1);
    EXPECT_EQ(items[i].cast, i % 2 ? std::optional<QString>(QString()) : std::nullopt);
  }
}
