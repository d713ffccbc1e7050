/*
 * Unit-tests the home hub's window-free helpers. These cover layout sizes for window shapes, badge
 * and category texts for continue-watching tiles, the choice of the live hero, matching history
 * against a catalogue, picking posters, trimming the continue list and describing the active
 * profile. Items and progress come from two small factories and the texts from a fixed L10n, so
 * every expected string can be read off the inputs.
 */
#include <gtest/gtest.h>

#include "features/home/home_hub_logic.h"

using namespace orvane;

namespace {

// Defaults to a live item named "Channel " plus its id, with no stream id.
MediaItem hubItem(const QString& id, ContentType type = ContentType::live,
                  std::optional<QString> streamId = std::nullopt, QString name = {}) {
  MediaItem m;
  m.id = id;
  m.type = type;
  m.name = name.isEmpty() ? QStringLiteral("Channel ") + id : name;
  m.streamId = std::move(streamId);
  return m;
}

// Progress with no position or duration by default, and with no timestamp or profile set.
WatchProgress hubProgress(const QString& id, ContentType type, qint64 positionMs = 0,
                          qint64 durationMs = 0) {
  WatchProgress p;
  p.id = id;
  p.type = type;
  p.title = QStringLiteral("Title ") + id;
  p.positionMs = positionMs;
  p.durationMs = durationMs;
  return p;
}

// Expected badges compare against these texts: percent_done is expected back with its {n} still in
// place, and live_on_air comes back upper-cased as ON AIR.
L10n hubTexts() {
  return L10n({{QStringLiteral("remaining_m"), QStringLiteral("{n} min")},
               {QStringLiteral("remaining_hm"), QStringLiteral("{h}h{m}")},
               {QStringLiteral("percent_done"), QStringLiteral("done {n}")},
               {QStringLiteral("live_on_air"), QStringLiteral("On air")}});
}

TEST(HomeHubLogic, LayoutArithmeticForWideAndStackedWindows) {
  // 599 x 800: compact and stacked, not tall: the 152 px strip.
  const HubWindowShape narrow = HubWindowShape::of({599, 800});
  EXPECT_TRUE(narrow.compact);
  EXPECT_TRUE(narrow.stacked);
  EXPECT_FALSE(narrow.tall);
  EXPECT_EQ(stackedHubLayout({575, 600}, true, narrow.tall).stripHeight, 152);

  // 800 x 1000: stacked and tall: a 168 px strip and a 520 px door block on the 760 px area.
  const HubWindowShape tall = HubWindowShape::of({800, 1000});
  EXPECT_FALSE(tall.compact);
  EXPECT_TRUE(tall.stacked);
  EXPECT_TRUE(tall.tall);
  const HubAreaLayout stacked = stackedHubLayout({760, 820}, true, tall.tall);
  EXPECT_EQ(stacked.stripHeight, 168);
  EXPECT_EQ(stacked.gap, 8);
  EXPECT_DOUBLE_EQ(stacked.doorsHeight, 520);
  // The three parts fit the 820 px height: 520 + 8 + 168 = 696.
  EXPECT_LT(stacked.doorsHeight + stacked.gap + stacked.stripHeight, 820);

  // A wide door area 400 high: S = 144 lifted to 176, then lowered to 168; the doors keep 220.
  const HubAreaLayout wide = wideHubLayout({1000, 400}, true, false);
  EXPECT_EQ(wide.stripHeight, 168);
  EXPECT_EQ(wide.gap, 12);
  EXPECT_EQ(wide.doorsHeight, 220);
  // Without entries there is no strip; on a 1880 px area the content is 1180 wide and centred.
  const HubAreaLayout plain = wideHubLayout({1880, 700}, false, false);
  EXPECT_EQ(plain.stripHeight, 0);
  EXPECT_EQ(plain.doorsHeight, 700);
  EXPECT_EQ(plain.contentWidth, 1180);
  // The 1880 − 1180 = 700 px left over is split evenly, giving the 350 px left edge.
  EXPECT_EQ(plain.contentLeft, 350);

  // A 168 px strip gives 134 px tiles whose width is 1.62 times their height, about 217 px.
  const ContinueTileSize tiles = ContinueTileSize::forStrip(168);
  EXPECT_EQ(tiles.height, 134);
  EXPECT_DOUBLE_EQ(tiles.width, 1.62 * 134);
  EXPECT_EQ(tiles.gap, 10);
  EXPECT_EQ(tiles.removeIcon, 14);
}

TEST(HomeHubLogic, BadgesRoundTheTimeLeftToWholeMinutes) {
  const L10n l10n = hubTexts();
  struct Case {
    ContentType type;
    qint64 position;
    qint64 duration;
    QString badge;
  } cases[] = {
      {ContentType::vod, 600'000 - 29'000, 600'000, QStringLiteral("done {n}")},
      {ContentType::vod, 600'000 - 31'000, 600'000, QStringLiteral("1 min")},
      {ContentType::series, 0, 90 * 60'000, QStringLiteral("1h30")},
      {ContentType::vod, 50'000, 0, QStringLiteral("done {n}")},
      {ContentType::vod, 700'000, 600'000, QStringLiteral("done {n}")},
      {ContentType::live, 5'000, 0, QStringLiteral("ON AIR")},
  };
  // With 29 s left the time rounds to 0 min and the percent badge shows instead, while 31 s rounds
  // up to 1 min. A zero duration or a position past the end also gives the percent badge. 90 min
  // reads 1h30 through remaining_hm, and live shows ON AIR.
  for (const Case& c : cases)
    EXPECT_EQ(continueBadge(hubProgress(QStringLiteral("x"), c.type, c.position, c.duration), l10n),
              c.badge);
  WatchProgress episode = hubProgress(QStringLiteral("ep_1"), ContentType::series);
  // Without a season number the category is the untranslated key series. Season 2, episode 5 gives
  // S2 · 5, and a missing episode number shows as 1.
  EXPECT_EQ(continueCategory(episode, l10n), QStringLiteral("series"));
  episode.seasonNumber = 2;
  episode.episodeNumber = 5;
  EXPECT_EQ(continueCategory(episode, l10n), QStringLiteral("S2 · 5"));
  episode.episodeNumber.reset();
  EXPECT_EQ(continueCategory(episode, l10n), QStringLiteral("S2 · 1"));
  // Arabic writes the season line in its own digits.
  episode.episodeNumber = 5;
  // An L10n with no texts and the language ar changes the numerals, but the S stays.
  EXPECT_EQ(continueCategory(episode, L10n({}, QStringLiteral("ar"))),
            QString::fromUtf16(u"S٢ · ٥"));
}

TEST(HomeHubLogic, HeroRulesInOrder) {
  const QList<MediaItem> live = {
      hubItem(QStringLiteral("a"), ContentType::live, std::nullopt, QStringLiteral("XXX Night")),
      hubItem(QStringLiteral("b")),
      hubItem(QStringLiteral("c"), ContentType::live, QStringLiteral("42"))};
  // Reduces the chosen hero to its id, empty when there is none. The checks follow the priority:
  // playing live channel, newest live history match, favourite, then the first channel without an
  // adult label.
  const auto heroId = [&](const QList<WatchProgress>& history, const QList<FavoriteEntry>& favs,
                          std::optional<MediaItem> playing) {
    const std::optional<MediaItem> hero = pickLiveHero(live, history, favs, playing);
    return hero ? hero->id : QString();
  };
  FavoriteEntry fav;
  fav.id = QStringLiteral("b");
  fav.type = ContentType::vod;  // the kind plays no part
  const QList<WatchProgress> history = {hubProgress(QStringLiteral("vod_1"), ContentType::vod),
                                        hubProgress(QStringLiteral("ep_42"), ContentType::live)};
  // The playing channel wins over a later history entry.
  EXPECT_EQ(heroId(history, {fav}, hubItem(QStringLiteral("b"))), QStringLiteral("b"));
  // A playing movie does not count; the newest live entry matches by resolved stream id.
  EXPECT_EQ(heroId(history, {fav}, hubItem(QStringLiteral("c"), ContentType::vod)),
            QStringLiteral("c"));
  // With no history and nothing playing, the favourite b is chosen.
  EXPECT_EQ(heroId({}, {fav}, std::nullopt), QStringLiteral("b"));
  // Only the fallback looks at adult labels.
  EXPECT_EQ(heroId({}, {}, std::nullopt), QStringLiteral("b"));
  // With only the adult channel listed, the fallback still returns it rather than nothing.
  EXPECT_EQ(pickLiveHero({live[0]}, {}, {}, std::nullopt)->id, QStringLiteral("a"));
  // No channels means no hero, whatever the history and the favourites hold.
  EXPECT_FALSE(pickLiveHero({}, history, {fav}, std::nullopt).has_value());
}

TEST(HomeHubLogic, CatalogueMatchesAndPosters) {
  CatalogSnapshot catalog;
  catalog.vodStreams = {hubItem(QStringLiteral("vod_7"), ContentType::vod, QStringLiteral("7")),
                        hubItem(QStringLiteral("42"), ContentType::vod)};
  catalog.seriesList = {
      hubItem(QStringLiteral("series_1"), ContentType::series, QStringLiteral("900"))};
  const CatalogIdSets sets(catalog);
  struct Case {
    WatchProgress entry;
    bool in;
  } cases[] = {
      {hubProgress(QStringLiteral("vod_7"), ContentType::vod), true},
      // The resolved id equals an id.
      {hubProgress(QStringLiteral("ep_42"), ContentType::series), true},
      {hubProgress(QStringLiteral("ep_900"), ContentType::series), true},  // equals a stream id
      {hubProgress(QStringLiteral("ep_5"), ContentType::series), false},
  };
  // ep_42 is counted in through a movie's id although the entry is a series, so kind is not
  // checked here. ep_5 resolves to nothing, and with no id sets nothing is ever in.
  for (const Case& c : cases) {
    EXPECT_EQ(progressInCatalog(c.entry, &sets), c.in) << c.entry.id.toStdString();
    EXPECT_FALSE(progressInCatalog(c.entry, nullptr));
  }

  QList<MediaItem> movies;
  for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
    movies << hubItem(QLatin1String(id), ContentType::vod);
  movies[0].cover = QStringLiteral(" ");  // present but blank: skipped, the logo not tried
  movies[0].logo = QStringLiteral("http://127.0.0.1/logo0");
  movies[1].name = QStringLiteral("Adult films");
  movies[1].cover = QStringLiteral("http://127.0.0.1/adult");
  movies[2].logo = QStringLiteral("http://127.0.0.1/logo2");
  movies[3].cover = QStringLiteral("http://127.0.0.1/h");
  movies[4].cover = QStringLiteral("http://127.0.0.1/late");
  WatchProgress watched = hubProgress(QStringLiteral("m9"), ContentType::vod);
  watched.imageUrl = QStringLiteral(" http://127.0.0.1/h ");
  WatchProgress other = hubProgress(QStringLiteral("s9"), ContentType::series);
  other.imageUrl = QStringLiteral("http://127.0.0.1/series");
  // The vod history image comes first, trimmed, and the series entry is ignored. m1 is skipped for
  // its blank cover, and m2 is dropped for its adult name. m3 gives its logo, m4's cover equals
  // the history image and is not repeated, and m5's cover closes the list.
  EXPECT_EQ(pickPosters(movies, {other, watched}, ContentType::vod),
            (QStringList{QStringLiteral("http://127.0.0.1/h"), QStringLiteral("http://127.0.0.1/logo2"),
                         QStringLiteral("http://127.0.0.1/late")}));
}

TEST(HomeHubLogic, ContinueEntriesAndProfile) {
  QList<WatchProgress> matched;
  for (int i = 0; i < 14; ++i) matched << hubProgress(QString::number(i), ContentType::vod);
  matched[1].title = QStringLiteral("XXX late show");
  // The list is capped at 10 either way. With the flag set, the adult-titled entry 1 is dropped
  // before the cap, so entry 2 moves up and ten still remain.
  EXPECT_EQ(continueEntries(matched, false).size(), 10);
  const QList<WatchProgress> kept = continueEntries(matched, true);
  EXPECT_EQ(kept.size(), 10);
  EXPECT_EQ(kept[1].id, QStringLiteral("2"));

  PlaylistProfile first;
  first.id = QStringLiteral("p1");
  first.name = QStringLiteral("First");
  first.panelUnlimited = true;
  PlaylistProfile second = first;
  second.id = QStringLiteral("p2");
  second.name = QStringLiteral("Second");
  second.panelUnlimited = false;
  second.panelExpiresAt = DateTime::local(2027, 3, 9, 12);
  const L10n l10n({{QStringLiteral("hub_lifetime"), QStringLiteral("Forever")}});
  // An unknown active id falls back to the first profile, and an empty list gives none.
  EXPECT_EQ(hubProfile({first, second}, QStringLiteral("gone"))->name, QStringLiteral("First"));
  EXPECT_EQ(hubProfile({first, second}, QStringLiteral("p2"))->name, QStringLiteral("Second"));
  EXPECT_FALSE(hubProfile({}, QStringLiteral("p2")).has_value());
  // An unlimited panel shows hub_lifetime, while no profile or no expiry shows a dash. A date is
  // written per language: month first for en, day first for tr.
  EXPECT_EQ(hubExpiryText(first, l10n, QStringLiteral("en")), QStringLiteral("Forever"));
  EXPECT_EQ(hubExpiryText(std::nullopt, l10n, QStringLiteral("en")), QStringLiteral("—"));
  EXPECT_EQ(hubExpiryText(second, l10n, QStringLiteral("en")), QStringLiteral("Mar 9, 2027"));
  EXPECT_EQ(hubExpiryText(second, l10n, QStringLiteral("tr")), QStringLiteral("9 Mar 2027"));
  second.panelExpiresAt.reset();
  EXPECT_EQ(hubExpiryText(second, l10n, QStringLiteral("en")), QStringLiteral("—"));
}

}  // namespace
