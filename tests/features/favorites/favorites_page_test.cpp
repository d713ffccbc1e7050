/*
 * Checks `deriveFavoritesPage`, which turns saved favourite entries and a catalogue snapshot into
 * the page: items resolved per kind, the sections a kind filter shows, a hero strip, pills, a
 * summary line and a body state. `Fixture` builds a catalogue with one favourite per item, so most
 * tests only give counts. `FavoritesPageState` is tested as the layer that keeps the chosen kind
 * and folder across `derive` calls and drops a folder filter once no entry is filed there.
 * `folderChangeFor` is checked as the map from a folder dialog's answer to a stored change.
 */
#include <gtest/gtest.h>

#include "features/favorites/favorites_page.h"

using namespace orvane;

namespace {

// With no name given, the item is named "Test " plus its id, so it always has a non-empty name.
// The category stays unset unless one is passed, and the adult-category test depends on that.
MediaItem pageItem(const QString& id, ContentType type, const QString& name = {},
               std::optional<QString> category = std::nullopt) {
  MediaItem m;
  m.id = id;
  m.type = type;
  m.name = name.isEmpty() ? QStringLiteral("Test ") + id : name;
  m.categoryId = std::move(category);
  return m;
}

// The folder defaults to none, so an entry is unfiled unless a test sets it.
FavoriteEntry entry(const QString& id, ContentType type, std::optional<QString> folder = {}) {
  FavoriteEntry e;
  e.id = id;
  e.type = type;
  e.folder = std::move(folder);
  return e;
}

// A catalogue of `live` channels, `movies` movies and `series` series with ids l0.., m0.., s0..,
// and favourites for all of them in that order.
struct Fixture {
  CatalogSnapshot catalog;
  QList<FavoriteEntry> favorites;

  // Each item and its favourite are appended in the same pass, so favourites follow catalogue
  // order: every channel, then movies, then series. For example, Fixture(2, 1, 0) gives favourites
  // l0, l1, m0.
  Fixture(int live, int movies, int series) {
    const auto add = [&](int n, const char* prefix, ContentType type, QList<MediaItem>& list) {
      for (int i = 0; i < n; ++i) {
        const QString id = QLatin1String(prefix) + QString::number(i);
        list.append(pageItem(id, type));
        favorites.append(entry(id, type));
      }
    };
    add(live, "l", ContentType::live, catalog.liveStreams);
    add(movies, "m", ContentType::vod, catalog.vodStreams);
    add(series, "s", ContentType::series, catalog.seriesList);
  }

  // The last field is left null. A test that needs a visibility filter sets `visible` on the
  // returned copy instead.
  FavoritesInputs inputs() const { return {favorites, &catalog, nullptr}; }
};

QStringList ids(const QList<MediaItem>& items) {
  QStringList out;
  for (const MediaItem& m : items) out.append(m.id);
  return out;
}

// Holds only the count keys and the empty-page text the summary uses. Series has no singular key,
// and "1 Series" reads the same either way.
L10n english() {
  return L10n(TranslationTable{{QStringLiteral("count_channels"), QStringLiteral("{n} Channels")},
                               {QStringLiteral("count_channels_one"), QStringLiteral("{n} Channel")},
                               {QStringLiteral("count_movies"), QStringLiteral("{n} Movies")},
                               {QStringLiteral("count_movies_one"), QStringLiteral("{n} Movie")},
                               {QStringLiteral("count_series"), QStringLiteral("{n} Series")},
                               {QStringLiteral("no_favorites"), QStringLiteral("None yet")}},
              QStringLiteral("en"));
}

// As the cases show, eight or more channels fill the strip with the first eight channels.
// Otherwise the strip fills up to six, taking channels, then movies, then series. For {2, 1, 9}
// that gives l0, l1, m0, then s0, s1, s2 to reach six. For {6, 3, 3} the six channels alone fill
// it.
TEST(FavoritesPageTest, TheHeroStripTakesEightChannelsOrFillsUpToSix) {
  struct Case {
    int live, movies, series;
    QStringList strip;
  };
  const QList<Case> cases = {
      {3, 10, 0, {"l0", "l1", "l2", "m0", "m1", "m2"}},
      {10, 0, 0, {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7"}},
      {0, 4, 5, {"m0", "m1", "m2", "m3", "s0", "s1"}},
      {2, 1, 9, {"l0", "l1", "m0", "s0", "s1", "s2"}},
      {6, 3, 3, {"l0", "l1", "l2", "l3", "l4", "l5"}},
      {0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const Fixture f(c.live, c.movies, c.series);
    const FavoritesPage page = deriveFavoritesPage(f.inputs(), FavKind::all, std::nullopt);
    // The streamed counts name the failing case in the output.
    EXPECT_EQ(ids(page.heroStrip), c.strip) << c.live << "/" << c.movies << "/" << c.series;
  }
}

// Under the movies filter, only the movie section is filled and the hero draws only from it. That
// gives three items here, fewer than six. The pills and summary still use every resolved kind: 2 +
// 3 + 1 = 6.
TEST(FavoritesPageTest, AKindFilterShapesTheSectionsAndHeroButNotTheCounts) {
  const Fixture f(2, 3, 1);
  const FavoritesPage page = deriveFavoritesPage(f.inputs(), FavKind::vod, std::nullopt);
  EXPECT_TRUE(page.shown.live.isEmpty());
  EXPECT_TRUE(page.shown.series.isEmpty());
  EXPECT_EQ(ids(page.heroStrip), (QStringList{"m0", "m1", "m2"}));
  EXPECT_EQ(page.heroItem->id, QStringLiteral("m0"));
  // Four pills are expected: "all" plus one for each of the three kinds that resolved something.
  ASSERT_EQ(page.pills().size(), 4);
  EXPECT_EQ(page.pills()[0].count, 6);  // "all" still counts every kind
  EXPECT_EQ(page.mixLine(english()), QStringLiteral("2 Channels · 3 Movies · 1 Series"));

  // Pills only for kinds that resolved anything; the summary names only those.
  const Fixture movies(0, 2, 0);
  // With only movies resolved, just "all" and "movies" get pills, so the movies pill sits at index
  // 1.
  const FavoritesPage only = deriveFavoritesPage(movies.inputs(), FavKind::all, std::nullopt);
  ASSERT_EQ(only.pills().size(), 2);
  EXPECT_EQ(only.pills()[1].labelKey, QStringLiteral("movies"));
  EXPECT_EQ(only.mixLine(english()), QStringLiteral("2 Movies"));
  // With no favourites at all, the summary falls back to the "no_favorites" text.
  EXPECT_EQ(deriveFavoritesPage(Fixture(0, 0, 0).inputs(), FavKind::all, std::nullopt)
                .mixLine(english()),
            QStringLiteral("None yet"));
}

// A live item with an adult-looking name resolves only when its category's name marks it adult.
// Here "stray" in News drops out, while "kept" in "XXX Adult" stays.
TEST(FavoritesPageTest, AdultLookingChannelsCountOnlyInsideAdultCategories) {
  Fixture f(1, 0, 0);
  f.catalog.liveCategories = {Category{QStringLiteral("news"), QStringLiteral("News"), {}},
                              Category{QStringLiteral("xx"), QStringLiteral("XXX Adult"), {}}};
  f.catalog.liveStreams.append(pageItem(QStringLiteral("stray"), ContentType::live,
                                    QStringLiteral("Adult Night"), QStringLiteral("news")));
  f.catalog.liveStreams.append(pageItem(QStringLiteral("kept"), ContentType::live,
                                    QStringLiteral("Adult Night 2"), QStringLiteral("xx")));
  f.catalog.vodStreams.append(pageItem(QStringLiteral("film"), ContentType::vod,
                                   QStringLiteral("Adult Film"), QStringLiteral("news")));
  f.favorites.append(entry(QStringLiteral("stray"), ContentType::live));
  f.favorites.append(entry(QStringLiteral("kept"), ContentType::live));
  f.favorites.append(entry(QStringLiteral("film"), ContentType::vod));
  const FavoritesPage page = deriveFavoritesPage(f.inputs(), FavKind::all, std::nullopt);
  EXPECT_EQ(ids(page.resolved.live), (QStringList{"l0", "kept"}));
  EXPECT_EQ(ids(page.resolved.movies), QStringList{"film"});  // movies are not affected
  // "all" counts l0, kept and film, giving 3. The dropped channel is not counted.
  EXPECT_EQ(page.pills()[0].count, 3);
}

TEST(FavoritesPageTest, EntriesResolveAgainstWhatIsVisible) {
  Fixture f(2, 0, 0);
  // The same id as a movie too: the later kind wins.
  f.catalog.vodStreams.append(pageItem(QStringLiteral("l1"), ContentType::vod));
  f.favorites.append(entry(QStringLiteral("gone"), ContentType::vod));
  FavoritesInputs inputs = f.inputs();
  // The hook gets each item list and returns the part to show. Hiding l0 empties the live section,
  // because l1 resolves as the movie.
  inputs.visible = [](const QList<MediaItem>& items) {
    QList<MediaItem> out;
    for (const MediaItem& m : items)
      if (m.id != QLatin1String("l0")) out.append(m);
    return out;
  };
  const FavoritesPage page = deriveFavoritesPage(inputs, FavKind::all, std::nullopt);
  EXPECT_TRUE(page.resolved.live.isEmpty());
  EXPECT_EQ(ids(page.resolved.movies), QStringList{"l1"});
  EXPECT_EQ(page.entries.size(), 3);  // unresolved entries stay known
}

// With favourites but a null catalogue, the body is loading. With no favourites it is empty, even
// without a catalogue. If a catalogue is present but no entry matches it, the body is empty and
// `nothingResolved` is set. Otherwise it is content.
TEST(FavoritesPageTest, TheBodyWaitsForTheCatalogueOnlyWhenThereAreFavourites) {
  const Fixture f(1, 0, 0);
  FavoritesInputs loading{f.favorites, nullptr, nullptr};
  EXPECT_EQ(deriveFavoritesPage(loading, FavKind::all, std::nullopt).body,
            FavoritesPage::Body::loading);
  const QList<FavoriteEntry> none;
  EXPECT_EQ(deriveFavoritesPage({none, nullptr, nullptr}, FavKind::all, std::nullopt).body,
            FavoritesPage::Body::empty);
  CatalogSnapshot other;
  const FavoritesPage unresolved = deriveFavoritesPage({f.favorites, &other, nullptr},
                                                       FavKind::all, std::nullopt);
  EXPECT_TRUE(unresolved.nothingResolved);
  EXPECT_EQ(unresolved.body, FavoritesPage::Body::empty);
  EXPECT_EQ(deriveFavoritesPage(f.inputs(), FavKind::all, std::nullopt).body,
            FavoritesPage::Body::content);
}

// Folder names are deduplicated and compared by UTF-16 code unit. "News" ('N', 0x4E) comes before
// "sport" ('s', 0x73), though a case-blind sort would give the same order here.
TEST(FavoritesPageTest, FoldersSortByCodeUnitsAndFilterTheEntries) {
  Fixture f(3, 0, 0);
  f.favorites[0].folder = QStringLiteral("sport");
  f.favorites[1].folder = QStringLiteral("News");
  f.favorites[2].folder = QStringLiteral("sport");
  FavoritesPageState state;
  EXPECT_EQ(state.derive(f.inputs()).folders, (QStringList{"News", "sport"}));
  state.toggleFolder(QStringLiteral("sport"));
  FavoritesPage page = state.derive(f.inputs());
  EXPECT_EQ(ids(page.resolved.live), (QStringList{"l0", "l2"}));
  EXPECT_EQ(page.folders.size(), 2);  // the chips stay
  // Toggling the folder already chosen clears the filter rather than picking it again.
  state.toggleFolder(QStringLiteral("sport"));  // the chosen chip again: all folders
  EXPECT_EQ(state.folder(), std::nullopt);
  EXPECT_EQ(state.derive(f.inputs()).resolved.live.size(), 3);
}

TEST(FavoritesPageTest, AFolderFilterWhoseFolderEmptiedIsDropped) {
  Fixture f(2, 0, 0);
  f.favorites[0].folder = QStringLiteral("sport");
  FavoritesPageState state;
  state.toggleFolder(QStringLiteral("sport"));
  ASSERT_EQ(state.derive(f.inputs()).resolved.live.size(), 1);

  // The folder's last entry is taken out of it: the page shows everything again with its chips.
  f.favorites[0].folder.reset();
  // `derive` changes the state: it finds no entry still filed under "sport" and clears the chosen
  // folder in this same call.
  const FavoritesPage page = state.derive(f.inputs());
  EXPECT_EQ(state.folder(), std::nullopt);
  EXPECT_EQ(page.folder, std::nullopt);
  EXPECT_EQ(page.body, FavoritesPage::Body::content);
  EXPECT_EQ(page.resolved.live.size(), 2);

  // A kind whose pill went away stays chosen (another pill brings the sections back).
  state.setKind(FavKind::series);
  // No series resolve, so nothing is shown, but the body stays content and the chosen kind is
  // kept.
  const FavoritesPage noSeries = state.derive(f.inputs());
  EXPECT_EQ(noSeries.body, FavoritesPage::Body::content);
  EXPECT_TRUE(noSeries.shown.isEmpty());
  EXPECT_EQ(state.kind(), FavKind::series);

  // While the catalogue loads, the filter is kept.
  Fixture g(1, 0, 0);
  g.favorites[0].folder = QStringLiteral("news");
  FavoritesPageState waiting;
  waiting.toggleFolder(QStringLiteral("news"));
  // With no catalogue the page is still loading, and the chosen folder is left in place.
  waiting.derive({g.favorites, nullptr, nullptr});
  EXPECT_EQ(waiting.folder(), QStringLiteral("news"));
}

// No answer (a cancelled dialog) means no change. An empty or all-blank answer means a change to
// no folder. Any other answer is stored trimmed, so " Sport " becomes "Sport".
TEST(FavoritesPageTest, TheFolderDialogsAnswerBecomesAChange) {
  struct Case {
    std::optional<QString> answer;
    bool changes;
    std::optional<QString> folder;
  };
  const QList<Case> cases = {
      {std::nullopt, false, std::nullopt},                           // cancelled
      {QString(), true, std::nullopt},                               // clear
      {QStringLiteral("   "), true, std::nullopt},                   // save with blanks
      {QStringLiteral(" Sport "), true, QStringLiteral("Sport")},    // save
  };
  for (const Case& c : cases) {
    const std::optional<FolderChange> change = folderChangeFor(c.answer);
    EXPECT_EQ(change.has_value(), c.changes) << c.answer.value_or("<none>").toStdString();
    if (change) EXPECT_EQ(change->folder, c.folder);
  }
}

}  // namespace
