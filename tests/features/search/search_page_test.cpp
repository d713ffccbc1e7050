/*
 * Checks the search building blocks without any widget. SearchQuery debounces typing on a manual
 * clock. searchCatalog matches, orders and filters a CatalogSnapshot. SearchIndexCache reuses an
 * index until the catalogue changes. SearchInputs are passed in this order: catalogue pointer,
 * hide-adult flag, lock-adult flag and an optional visibility filter. The cache is passed in from
 * outside, so the checks can count its index builds.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "features/search/search_page.h"
#include "test_texts.h"
#include "manual_clock.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

// The category is optional: series items here are built without one.
MediaItem searchItem(const QString& id, ContentType type, const QString& name,
                     std::optional<QString> category = std::nullopt) {
  MediaItem m;
  m.id = id;
  m.type = type;
  m.name = name;
  m.categoryId = std::move(category);
  return m;
}

Category searchCategory(const QString& id, const QString& name) {
  Category c;
  c.id = id;
  c.name = name;
  return c;
}

// Channels and movies named "Kanal ..." with an adult category of each kind, an adult channel
// inside it and an adult-looking channel outside it.
CatalogSnapshot adultCatalog() {
  // Two live and two movie categories, one of each adult. fetchedAt is set so the cache checks can
  // change it later.
  CatalogSnapshot c;
  c.liveCategories = {searchCategory(QStringLiteral("1"), QStringLiteral("Haber")),
                      searchCategory(QStringLiteral("9"), QStringLiteral("Adult"))};
  c.liveStreams = {searchItem(QStringLiteral("a1"), ContentType::live,
                              QStringLiteral("Kanal Adult Bir"), QStringLiteral("9")),
                   searchItem(QStringLiteral("l1"), ContentType::live, QStringLiteral("Kanal Bir"),
                              QStringLiteral("1")),
                   searchItem(QStringLiteral("x1"), ContentType::live,
                              QStringLiteral("Kanal XXX Gece"), QStringLiteral("1")),
                   searchItem(QStringLiteral("l2"), ContentType::live, QStringLiteral("Kanal İki"),
                              QStringLiteral("1"))};
  c.vodCategories = {searchCategory(QStringLiteral("v1"), QStringLiteral("Aksiyon")),
                     searchCategory(QStringLiteral("v9"), QStringLiteral("XXX"))};
  c.vodStreams = {searchItem(QStringLiteral("m9"), ContentType::vod,
                             QStringLiteral("Kanal Film Gizli"), QStringLiteral("v9")),
                  searchItem(QStringLiteral("m1"), ContentType::vod,
                             QStringLiteral("Kanal Film Açık"), QStringLiteral("v1"))};
  c.seriesList = {
      searchItem(QStringLiteral("s1"), ContentType::series, QStringLiteral("Kanal Dizi"))};
  c.fetchedAt = DateTime::local(2024, 5, 1, 10);
  return c;
}

// Key i is typed at (i-1)*40 ms, so the last key lands at 160 ms. The loop ends at 200 ms, 40 ms
// after it. Advancing another 179 ms reaches 219 ms after the last key with nothing sent. The next
// 1 ms, at 220 ms, sends exactly one change.
TEST(SearchQuery, DebouncesTypingAndClearCancelsWhatIsPending) {
  testkit::ManualClock clock;
  SearchQuery query(clock);
  QSignalSpy changed(&query, &SearchQuery::queryChanged);

  // Five keys 40 ms apart: nothing until the typing has paused for the whole delay.
  const QString typed = QStringLiteral("kanal");
  for (int i = 1; i <= typed.size(); ++i) {
    query.textChanged(typed.left(i));
    clock.advance(40ms);
  }
  // Subtracts the 40 ms the loop already added after the last key.
  clock.advance(219ms - 40ms);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(query.pending());
  clock.advance(1ms);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(query.query(), typed);
  // A full second later still only one change: the debounce fires once per pause.
  clock.advance(1s);
  EXPECT_EQ(changed.count(), 1);

  // A change cleared before the delay never arrives.
  query.textChanged(QStringLiteral("kanal b"));
  clock.advance(100ms);
  query.clear();
  EXPECT_FALSE(query.pending());
  EXPECT_EQ(query.query(), QString());
  // Counted after clear() rather than assumed, since clear() itself may or may not emit.
  const int afterClear = int(changed.count());
  clock.advance(1s);
  EXPECT_EQ(changed.count(), afterClear);
  EXPECT_EQ(query.query(), QString());
}

// Blank and whitespace queries list nothing and do not report "no results". A real query does
// report it, both on a miss and when no catalogue is given at all.
TEST(SearchCatalog, BlankQueriesListNothingAndMissesSayNoResults) {
  const CatalogSnapshot catalog = adultCatalog();
  SearchIndexCache cache;
  struct Case {
    const char* query;
    bool catalogue;
    bool noResults;
  } cases[] = {{"", true, false},
               {"   \t ", true, false},
               {"kanal", false, true},
               {"qwzx", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // A false catalogue flag passes a null catalogue pointer.
    const SearchResults r = searchCatalog(QString::fromUtf8(c.query),
                                          {c.catalogue ? &catalog : nullptr, false, false, {}},
                                          cache);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.noResults, c.noResults);
  }
  // Blanks around a query do not count.
  const SearchResults padded = searchCatalog(QStringLiteral("  bir "), {&catalog, false, false, {}}, cache);
  // "bir" matches l1 and a1. a1 comes first in the catalogue but is listed after l1 because its
  // category is adult. "Kanal İki" does not match.
  EXPECT_EQ(ids(padded.live), QStringList({QStringLiteral("l1"), QStringLiteral("a1")}));
}

// Adult items are dropped only when hideAdult and lockAdult are both on. Otherwise they stay,
// listed after the plain ones: a1 after l1 and l2, m9 after m1.
TEST(SearchCatalog, AdultItemsAreListedLastUnlessHiddenBehindTheLock) {
  const CatalogSnapshot catalog = adultCatalog();
  struct Case {
    const char* name;
    bool hideAdult;
    bool lockAdult;
    QStringList live;
    QStringList movies;
  } cases[] = {
      {"shown when not hidden", false, true,
       {QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("a1")},
       {QStringLiteral("m1"), QStringLiteral("m9")}},
      {"shown while the lock is off", true, false,
       {QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("a1")},
       {QStringLiteral("m1"), QStringLiteral("m9")}},
      {"hidden behind the lock", true, true, {QStringLiteral("l1"), QStringLiteral("l2")},
       {QStringLiteral("m1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh cache per case, so no case reuses another's index.
    SearchIndexCache cache;
    const SearchResults r =
        searchCatalog(QStringLiteral("kanal"), {&catalog, c.hideAdult, c.lockAdult, {}}, cache);
    // The adult-looking channel outside the adult category ("x1") never shows.
    EXPECT_EQ(ids(r.live), c.live);
    EXPECT_EQ(ids(r.movies), c.movies);
    EXPECT_EQ(ids(r.series), QStringList({QStringLiteral("s1")}));
    EXPECT_FALSE(r.noResults);
  }
}

// The visibility filter receives item lists and returns the ones kept. Dropping l2 and s1 leaves
// l1 and a1 live and no series, with the adult a1 still last.
TEST(SearchCatalog, LeavesOutWhatTheVisibilityFilterDrops) {
  const CatalogSnapshot catalog = adultCatalog();
  SearchIndexCache cache;
  SearchInputs inputs{&catalog, false, false, [](const QList<MediaItem>& items) {
                        QList<MediaItem> kept;
                        for (const MediaItem& m : items)
                          if (m.id != QLatin1String("l2") && m.id != QLatin1String("s1"))
                            kept.append(m);
                        return kept;
                      }};
  const SearchResults r = searchCatalog(QStringLiteral("kanal"), inputs, cache);
  EXPECT_EQ(ids(r.live), QStringList({QStringLiteral("l1"), QStringLiteral("a1")}));
  EXPECT_TRUE(r.series.isEmpty());
}

// inputs holds a pointer to catalog, so the edits below are what the next search sees.
TEST(SearchIndexCache, KeepsTheIndexUntilTheCatalogueChanges) {
  CatalogSnapshot catalog = adultCatalog();
  SearchIndexCache cache;
  const SearchInputs inputs{&catalog, false, false, {}};
  // Two queries on an unchanged catalogue share one build.
  searchCatalog(QStringLiteral("kanal"), inputs, cache);
  searchCatalog(QStringLiteral("bir"), inputs, cache);
  EXPECT_EQ(cache.builds(), 1);

  // A refresh with the same sizes but a new fetch time is searched afresh.
  catalog.seriesList[0].name = QStringLiteral("Yeni Dizi");
  catalog.fetchedAt = DateTime::local(2024, 5, 1, 11);
  const SearchResults r = searchCatalog(QStringLiteral("yeni"), inputs, cache);
  EXPECT_EQ(cache.builds(), 2);
  EXPECT_EQ(ids(r.series), QStringList({QStringLiteral("s1")}));

  // Another number of channels is a new catalogue too.
  catalog.liveStreams.removeLast();
  searchCatalog(QStringLiteral("kanal"), inputs, cache);
  EXPECT_EQ(cache.builds(), 3);
}

// Two prepare() calls on one catalogue give one build, and the first search uses it. Preparing the
// catalogue after it changed leads to one more build, two in total.
TEST(SearchIndexCache, APreparedIndexServesTheFirstSearch) {
  CatalogSnapshot catalog = adultCatalog();
  SearchIndexCache cache;
  cache.prepare(catalog);
  cache.prepare(catalog);  // already on its way
  const SearchInputs inputs{&catalog, false, false, {}};
  const SearchResults r = searchCatalog(QStringLiteral("kanal"), inputs, cache);
  EXPECT_FALSE(r.live.isEmpty());
  EXPECT_EQ(cache.builds(), 1);
  cache.prepare(catalog);  // built and kept
  EXPECT_EQ(cache.builds(), 1);
  // A catalogue that changed while its predecessor was being prepared is built anew.
  cache.prepare(catalog);
  catalog.fetchedAt = DateTime::local(2024, 5, 1, 11);
  cache.prepare(catalog);
  searchCatalog(QStringLiteral("kanal"), inputs, cache);
  EXPECT_EQ(cache.builds(), 2);
}

}  // namespace
