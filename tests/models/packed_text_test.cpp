#include "models/packed_text.h"
#include "models/catalog_snapshot.h"
#include "models/catalog_text_reader.h"

#include <gtest/gtest.h>

#include <QtConcurrent>
#include <boost/json.hpp>

using namespace orvane;
namespace json = boost::json;

namespace {

// Absent and empty are different values and must stay so through every way a record is copied,
// written and read back: the map reader, the direct text writer and the cache's text reader.
void checkAbsentEmptyAndPresentStayApart() {
  using Text = PackedText;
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

TEST(PackedText, AbsentEmptyAndPresentStayApartThroughEveryForm) {
  checkAbsentEmptyAndPresentStayApart();
}

// Every form a text can come in reads back the same; the ones that can be packed share the
// given QString's characters, and what a reader does to the text it was handed never reaches
// the record.
TEST(PackedText, EveryFormOfTextReadsBackAndReadersCannotChangeIt) {
  QString offset = QStringLiteral("xxKanal");
  offset.detach();
  offset.remove(0, 2);  // starts inside its block
  const QString longText(70000, QLatin1Char('a'));
  const QString plain = QString::fromUtf8("Çocuk");
  struct Case {
    const char* label;
    QString given;
    bool sharesCharacters;
  };
  const Case cases[] = {
      {"allocated", plain, true},
      {"literal data", QStringLiteral("Haber"), false},
      {"raw data", QString::fromRawData(reinterpret_cast<const QChar*>(u"Spor"), 4), false},
      {"starts inside its block", offset, false},
      {"longer than a packed length", longText, true},
      {"surrogate pairs", QString::fromUtf8("😀 Film"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PackedText packed = c.given;
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(packed.view(), c.given);
    EXPECT_EQ(*packed, c.given);
    EXPECT_EQ(packed->size(), c.given.size());
    EXPECT_EQ(packed.view().data() == c.given.constData(), c.sharesCharacters);
    // Null-terminated like any QString, for calls that read up to the end mark.
    EXPECT_EQ(packed.text().utf16()[c.given.size()], u'\0');

    QString handed = packed.text();
    handed[0] = QLatin1Char('Z');
    handed.append(QStringLiteral("!"));
    EXPECT_EQ(*packed, c.given);
    const PackedText copy = packed;
    packed = std::nullopt;
    EXPECT_EQ(*copy, c.given);
  }
}

// A packed text is one word; copies of a record share its texts' characters (copying allocates
// nothing), on any thread, and a list of records may move them by plain copying as it grows.
TEST(PackedText, CopiesShareOneTextAcrossThreadsAndGrowingLists) {
  static_assert(sizeof(PackedText) == sizeof(void*));
  static_assert(QTypeInfo<MediaItem>::isRelocatable);

  PackedText original = QString::fromUtf8("Konu");
  PackedText copy = original;
  EXPECT_EQ(copy.view().data(), original.view().data());
  PackedText moved = std::move(copy);
  EXPECT_FALSE(copy.has_value());
  EXPECT_EQ(moved.view().data(), original.view().data());
  original = QStringLiteral("Yeni");  // a new text; the copies keep the old one
  EXPECT_EQ(*moved, QStringLiteral("Konu"));
  EXPECT_EQ(*original, QStringLiteral("Yeni"));
  moved = moved;  // assigning a text to itself keeps it
  EXPECT_EQ(*moved, QStringLiteral("Konu"));

  const QString group = QString::fromUtf8("TR | SPOR");
  QList<MediaItem> items;  // no reserve: grows by moving records
  for (int i = 0; i < 2000; ++i) {
    MediaItem item;
    item.id = QStringLiteral("vod_%1").arg(i);
    item.categoryId = group;
    item.plot = QStringLiteral("Konu %1").arg(i);
    item.cast = i % 2 ? PackedText(QStringLiteral("")) : PackedText();
    items.append(item);
  }
  QList<MediaItem> shared = items;
  // Each worker copies the records and drops its copies; the counts must end where they began.
  const QList<int> seen =
      QtConcurrent::blockingMapped(QList<int>{0, 1, 2, 3, 4, 5, 6, 7}, [&](int) {
        int same = 0;
        for (int round = 0; round < 20; ++round) {
          QList<MediaItem> mine = std::as_const(shared);
          mine.detach();
          for (qsizetype i = 0; i < mine.size(); ++i) {
            same += mine.at(i).plot.view().data() == shared.at(i).plot.view().data() ? 1 : 0;
            same += mine.at(i).categoryId.view().data() == group.constData() ? 1 : 0;
          }
        }
        return same;
      });
  for (const int same : seen) EXPECT_EQ(same, 20 * 2000 * 2);
  for (int i = 0; i < 2000; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].plot, QStringLiteral("Konu %1").arg(i));
    EXPECT_EQ(items[i].cast.has_value(), i % 2 == 1);
    EXPECT_EQ(items[i].cast, i % 2 ? std::optional<QString>(QString()) : std::nullopt);
  }
  items.clear();
  shared.clear();
  EXPECT_TRUE(group.isDetached());  // every record let go of the shared text
}

// The whole number a record keeps in 8 bytes reads as std::optional<qint64> does, with the lowest
// 64-bit value standing for absent; a cache text holding that value reads back as absent.
TEST(OptionalCount, ReadsAsAnOptionalNumberInOneWord) {
  static_assert(sizeof(OptionalCount) == sizeof(qint64));
  static_assert(sizeof(MediaItem) == 176);  // the texts packed, the flag beside the type
  const qint64 lowest = std::numeric_limits<qint64>::min();
  const std::optional<qint64> cases[] = {
      std::nullopt, 0, -4, 7, lowest + 1, std::numeric_limits<qint64>::max()};
  for (const std::optional<qint64>& given : cases) {
    SCOPED_TRACE(given ? QString::number(*given).toStdString() : "absent");
    const OptionalCount count = given;
    EXPECT_EQ(count.has_value(), given.has_value());
    EXPECT_EQ(std::optional<qint64>(count), given);
    EXPECT_EQ(count.value_or(-1), given.value_or(-1));
    EXPECT_TRUE(count == given);
    if (given)
      EXPECT_EQ(count.value(), *given);
    else
      EXPECT_THROW((void)count.value(), std::bad_optional_access);

    MediaItem item;
    item.id = QStringLiteral("live_1");
    item.name = QStringLiteral("Bir");
    item.tvArchiveDuration = given;
    CatalogSnapshot snapshot;
    snapshot.liveStreams = {item};
    const CatalogSnapshot back = readCatalogText(snapshot.toJsonText());
    EXPECT_EQ(std::optional<qint64>(back.liveStreams.at(0).tvArchiveDuration), given);
    EXPECT_EQ(MediaItem::fromJson(item.toJson()).tvArchiveDuration, given);
  }
  EXPECT_FALSE(OptionalCount(lowest).has_value());
  const std::string lowestText =
      R"({"liveStreams":[{"id":"a","name":"n","type":"live","tvArchiveDuration":-9223372036854775808}]})";
  EXPECT_FALSE(readCatalogText(lowestText).liveStreams.at(0).tvArchiveDuration.has_value());
}
