#include "catalog/category_lock.h"

#include <gtest/gtest.h>

#include "catalog/adult_content.h"

using namespace orvane;

namespace {

Category category(const char* id, const char* name) {
  return Category{QString::fromLatin1(id), QString::fromLatin1(name), std::nullopt};
}

// A panel that reuses its category ids across the three kinds: 5 is news, a drama and a
// cartoon; 9 is an adult movie category only.
CatalogSnapshot reusedIds() {
  CatalogSnapshot s = CatalogSnapshot::empty();
  s.liveCategories = {category("5", "News"), category("9", "Sports")};
  s.vodCategories = {category("5", "Drama"), category("9", "Adult Movies")};
  s.seriesCategories = {category("5", "Cartoons"), category("7", "XXX Series")};
  return s;
}

TEST(CategoryLock, ALockHoldsForItsOwnKindAndOlderBareIdsReadAsTheyWereMade) {
  const CatalogSnapshot catalog = reusedIds();
  const auto adult = [&](ContentType kind) { return adultCategoryIdsFor(catalog, kind); };
  struct Case {
    const char* what;
    QStringList locks;
    ContentType kind;
    const char* id;
    bool locked;
  };
  const ContentType live = ContentType::live, vod = ContentType::vod, series = ContentType::series;
  const Case cases[] = {
      {"live 5 locks live 5", {"live:5"}, live, "5", true},
      {"live 5 leaves movie 5 open", {"live:5"}, vod, "5", false},
      {"live 5 leaves series 5 open", {"live:5"}, series, "5", false},
      {"movie 5 locks movie 5 only", {"vod:5"}, vod, "5", true},
      {"movie 5 leaves live 5 open", {"vod:5"}, live, "5", false},
      {"series 7 locks series 7", {"series:7"}, series, "7", true},
      {"a key needs the whole id", {"live:55"}, live, "5", false},
      {"an id with a colon in it", {"live:UK: Sports"}, live, "UK: Sports", true},
      {"no category is never locked", {"live:"}, live, "", false},
      // Older records: the picker locked live categories, the adult lock adult ones of all kinds.
      {"bare 5 locks live 5", {"5"}, live, "5", true},
      {"bare 5 leaves the plain movie 5 open", {"5"}, vod, "5", false},
      {"bare 9 still locks the adult movie 9", {"9"}, vod, "9", true},
      {"bare 9 still locks live 9", {"9"}, live, "9", true},
      {"bare 7 still locks the adult series 7", {"7"}, series, "7", true},
      {"a bare id that looks keyed is read keyed", {"live:5"}, live, "live:5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isCategoryLocked(c.locks, c.kind, QString::fromUtf8(c.id), adult(c.kind)), c.locked)
        << c.what;
  }
}

TEST(CategoryLock, OlderRecordsAreWrittenInTheStoredForm) {
  const CatalogSnapshot catalog = reusedIds();
  const QStringList older = {"5", "vod:9", "9", "7", "live:5"};
  const QStringList stored = categoryLocksInStoredForm(older, catalog);
  EXPECT_EQ(stored, (QStringList{"live:5", "vod:9", "live:9", "live:7", "series:7"}));
  // The stored form locks exactly what the older record did, kind by kind.
  for (ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
    const QSet<QString> adult = adultCategoryIdsFor(catalog, kind);
    for (const char* id : {"5", "7", "9"}) {
      EXPECT_EQ(isCategoryLocked(stored, kind, QString::fromLatin1(id), adult),
                isCategoryLocked(older, kind, QString::fromLatin1(id), adult))
          << contentTypeName(kind) << " " << id;
    }
  }
  // Without a catalogue a bare id is kept: it still reads the same.
  EXPECT_EQ(categoryLocksInStoredForm(older, std::nullopt), older);
  EXPECT_EQ(adultCategoryLockKeys(catalog), (QStringList{"vod:9", "series:7"}));
}

}  // namespace
