/*
 * Tests for the functions that turn a title, its watch history and its catalogue neighbours into
 * detail-page values. For movies these are the play label and resume point, a window of titles
 * around the movie, the meta line, and similar titles under adult rules. For series they are the
 * episode lists, opening season, highlight, play target and queue. Most tests use texts(), a small
 * fixed table, so expected strings don't depend on packaged translations. The last two load the
 * packaged tables through readI18nMaps() to check Arabic digits and each language's plural forms.
 */
#include "features/vod/title_details.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

const L10n& texts() {
  // Held in a static so all tests share one table. Keys ending in _one give the form for a count
  // of one, and {n}, {season} and {episode} are placeholders filled by the code under test.
  static const L10n l10n(TranslationTable{
      {QStringLiteral("watch_now"), QStringLiteral("Watch")},
      {QStringLiteral("continue_from_here"), QStringLiteral("Continue")},
      {QStringLiteral("continue_episode"), QStringLiteral("Continue S{season}E{episode}")},
      {QStringLiteral("hours_short"), QStringLiteral("h")},
      {QStringLiteral("min_short"), QStringLiteral("min")},
      {QStringLiteral("count_seasons"), QStringLiteral("{n} seasons")},
      {QStringLiteral("count_seasons_one"), QStringLiteral("{n} season")},
      {QStringLiteral("count_episodes"), QStringLiteral("{n} episodes")},
      {QStringLiteral("count_episodes_one"), QStringLiteral("{n} episode")}});
  return l10n;
}

// Every movie falls in "c1" unless told otherwise; passing std::nullopt gives a title with no
// category.
MediaItem movie(int n, std::optional<QString> category = QStringLiteral("c1")) {
  MediaItem m;
  m.id = QStringLiteral("vod_%1").arg(n);
  m.name = QStringLiteral("Deneme Filmi %1").arg(n);
  m.type = ContentType::vod;
  m.streamId = QString::number(n);
  m.categoryId = category;
  return m;
}

QList<MediaItem> movies(int count) {
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) out.append(movie(i));
  return out;
}

WatchProgress progress(const MediaItem& item, qint64 position, qint64 duration,
                       qint64 updatedSeconds = 1'000) {
  WatchProgress p;
  p.id = item.id;
  p.type = item.type;
  p.title = item.name;
  p.positionMs = position;
  p.durationMs = duration;
  p.streamId = item.streamId;
  // updatedSeconds is given in seconds and stored in milliseconds, so the default 1000 becomes 1
  // 000 000 ms.
  p.updatedAt = DateTime::fromMillisecondsSinceEpoch(updatedSeconds * 1000, true);
  return p;
}

TEST(VodDetailValues, PlayLabelAndStartFollowTheResumeRule) {
  const MediaItem m = movie(1);
  struct Case { qint64 position; qint64 duration; const char* label; std::optional<qint64> start; };
  // The first two cases both sit exactly half way and differ only by crossing 15 000 ms, so that
  // position must be passed, not just reached. At 92 % the title counts as watched and play is
  // offered from the start.
  const Case cases[] = {
      {15'000, 30'000, "Watch", std::nullopt},
      {15'001, 30'002, "Continue", 15'001},
      {92'000, 100'000, "Watch", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto v = vodDetailValues(m, {progress(m, c.position, c.duration)}, {m}, {}, texts());
    EXPECT_EQ(v.playLabel, QLatin1String(c.label)) << c.position;
    EXPECT_EQ(v.resumeMs, c.start) << c.position;
  }
  // No history at all also gives the plain label.
  EXPECT_EQ(vodDetailValues(m, {}, {m}, {}, texts()).playLabel, QStringLiteral("Watch"));
}

TEST(VodDetailValues, PlayWindowAroundTheMovie) {
  const QList<MediaItem> list = movies(100);
  struct Case { int position; int first; int last; };
  // At 50 the window runs 24 titles each side (26..74, 49 titles). At 10 only 10 exist before it
  // and the after side still stops at 24 (0..34, 35 titles), so a short side is not refilled from
  // the other.
  for (const Case c : {Case{10, 0, 34}, Case{50, 26, 74}}) {
    const auto v = vodDetailValues(list[c.position], {}, list, {}, texts());
    ASSERT_EQ(v.playWindow.size(), c.last - c.first + 1) << c.position;
    EXPECT_EQ(v.playWindow.first().id, list[c.first].id);
    EXPECT_EQ(v.playWindow.last().id, list[c.last].id);
    EXPECT_EQ(v.playWindow.indexOf(list[c.position]), c.position - c.first);
  }
  const MediaItem stranger = movie(500);
  // A movie missing from the list still gets a one-item window holding just itself.
  const auto alone = vodDetailValues(stranger, {}, list, {}, texts());
  ASSERT_EQ(alone.playWindow.size(), 1);
  EXPECT_EQ(alone.playWindow.first().id, stranger.id);
  EXPECT_TRUE(vodDetailValues(stranger, {}, {}, {}, texts()).similar.isEmpty());
}

TEST(VodDetailValues, MetaLineKeepsYearDurationAndTheFirstGenre) {
  MediaItem m = movie(1);
  m.releaseDate = QStringLiteral("2019-04-02");
  m.duration = QStringLiteral("105");
  // Leading spaces are trimmed and only the first genre, Dram, is kept; 105 minutes becomes 1 h 45
  // min with the texts() units, and the parts are joined with " · ".
  m.genre = QStringLiteral("  Dram / Komedi, Aile");
  EXPECT_EQ(vodDetailValues(m, {}, {}, {}, texts()).metaLine,
            QStringLiteral("2019 · 1 h 45 min · Dram"));
  m.releaseDate.reset();
  m.duration.reset();
  // A blank genre counts as none, so with no year or runtime as well there is no meta line at all.
  m.genre = QStringLiteral("   ");
  EXPECT_FALSE(vodDetailValues(m, {}, {}, {}, texts()).metaLine.has_value());
}

TEST(SimilarTitles, SameCategoryAtMostTenUnderTheAdultRules) {
  QList<MediaItem> list = movies(15);
  list.append(movie(20, QStringLiteral("c2")));
  MediaItem adult = movie(21);
  adult.name = QStringLiteral("XXX Örnek");
  // Prepended in the same category c1, so it differs from the others only by its XXX name.
  list.prepend(adult);

  // list[3] is movie 2. Category c1 holds the adult title and 15 movies, which leaves 15
  // candidates once list[3] itself is left out, cut to 10.
  const auto similar = similarTitles(list, list[3], {});
  ASSERT_EQ(similar.size(), 10);
  EXPECT_EQ(similar.first().id, adult.id);  // catalogue order; no rule hides it
  for (const MediaItem& s : similar) EXPECT_NE(s.id, list[3].id);

  AdultRules locked;
  locked.lock = true;
  EXPECT_TRUE(locked.locks(adult));
  EXPECT_FALSE(locked.locks(list[3]));
  locked.unlocked = true;
  EXPECT_FALSE(locked.locks(adult));

  AdultRules hiding;
  // With hide on as well, the adult title is left out rather than just locked.
  hiding.lock = hiding.hide = true;
  const auto hidden = similarTitles(list, list[3], hiding);
  EXPECT_FALSE(std::any_of(hidden.begin(), hidden.end(),
                           [&](const MediaItem& m) { return m.id == adult.id; }));

  // A title with no category gets no similar titles, even though c1 has many.
  EXPECT_TRUE(similarTitles(list, movie(99, std::nullopt), {}).isEmpty());
  EXPECT_TRUE(similarTitles(list, list.last(), {}).isEmpty());  // alone in its category
}

// A panel series: seasons 1 to 3 with three episodes each; episode ids "<season>0<n>".
SeriesInfo panelSeries() {
  SeriesInfo info;
  info.item = movie(7);
  info.item.id = QStringLiteral("series_7");
  info.item.type = ContentType::series;
  info.item.name = QStringLiteral("Deneme Dizisi");
  for (int s = 1; s <= 3; ++s) {
    SeriesSeason season;
    season.number = s;
    info.seasons.append(season);
    QList<SeriesEpisode> episodes;
    for (int e = 1; e <= 3; ++e) {
      SeriesEpisode ep;
      ep.id = QString::number(s * 100 + e);
      ep.title = QStringLiteral("Bölüm %1").arg(e);
      ep.season = s;
      ep.episodeNum = e;
      episodes.append(ep);
    }
    // Episodes are keyed by the season number as text, the same keys allEpisodeItems reads when
    // there is no season list.
    info.episodes.insert(QString::number(s), episodes);
  }
  return info;
}

WatchProgress episodeProgress(const QString& episodeId, qint64 position, qint64 duration,
                              qint64 updatedSeconds) {
  MediaItem item;
  // The ep_ prefix matches the ids seasonEpisodeItems gives episodes, so history entries line up
  // with highlight and target ids.
  item.id = QStringLiteral("ep_") + episodeId;
  item.type = ContentType::series;
  item.streamId = episodeId;
  return progress(item, position, duration, updatedSeconds);
}

TEST(SeriesDetailValues, EpisodeItemsAndTheQueueInSeasonOrder) {
  const SeriesInfo info = panelSeries();
  // Season 2's items take the ep_ prefix, a "— S2E1" suffix on the series name, the raw episode id
  // as stream id and the series' category.
  const auto items = seasonEpisodeItems(info, 2, info.item);
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].id, QStringLiteral("ep_201"));
  EXPECT_EQ(items[0].name, QStringLiteral("Deneme Dizisi — S2E1"));
  EXPECT_EQ(items[0].streamId, QStringLiteral("201"));
  EXPECT_EQ(items[0].categoryId, info.item.categoryId);
  // A season with no episodes gives an empty list.
  EXPECT_TRUE(seasonEpisodeItems(info, 9, info.item).isEmpty());

  const auto all = allEpisodeItems(info, info.item);
  ASSERT_EQ(all.size(), 9);
  EXPECT_EQ(all[2].id, QStringLiteral("ep_103"));
  EXPECT_EQ(all[3].id, QStringLiteral("ep_201"));  // the last of S1 is followed by S2's first

  // Without a season list the episode keys are taken by number ("x" counts as 0).
  SeriesInfo unlisted = info;
  unlisted.seasons.clear();
  // A copy of episode 101 under key "x": sorted as season 0 it comes first, so the list starts
  // with 101 twice and grows from 9 to 10.
  unlisted.episodes.insert(QStringLiteral("x"), {info.episodes.value(QStringLiteral("1")).first()});
  const auto byKey = allEpisodeItems(unlisted, info.item);
  ASSERT_EQ(byKey.size(), 10);
  EXPECT_EQ(byKey.first().id, QStringLiteral("ep_101"));
  EXPECT_EQ(byKey[1].id, QStringLiteral("ep_101"));
  EXPECT_EQ(byKey.last().id, QStringLiteral("ep_303"));
}

TEST(SeriesDetailValues, ResumeCases) {
  const SeriesInfo info = panelSeries();
  struct Case {
    const char* name;
    QList<WatchProgress> history;
    int season;
    std::optional<QString> highlight;
    const char* label;
    std::optional<qint64> start;
  };
  // Each case gives the season opened, the highlighted episode, the label and the start. Without a
  // highlight, play falls back to the first episode, ep_101, and in every case the queue holds all
  // 9 episodes.
  const Case cases[] = {
      {"latest of two",
       {episodeProgress(QStringLiteral("302"), 10'000, 100'000, 2'000),
        episodeProgress(QStringLiteral("202"), 40'000, 100'000, 1'000)},
       3, QStringLiteral("ep_302"), "Continue S3E2", std::nullopt},
      {"93 percent", {episodeProgress(QStringLiteral("202"), 93'000, 100'000, 1'000)}, 1,
       std::nullopt, "Watch", std::nullopt},
      {"2000 ms", {episodeProgress(QStringLiteral("202"), 2'000, 100'000, 1'000)}, 1,
       std::nullopt, "Watch", std::nullopt},
      {"no duration", {episodeProgress(QStringLiteral("203"), 2'001, 0, 1'000)}, 2,
       QStringLiteral("ep_203"), "Continue S2E3", std::nullopt},
      {"past 15 s", {episodeProgress(QStringLiteral("203"), 20'000, 100'000, 1'000)}, 2,
       QStringLiteral("ep_203"), "Continue S2E3", 20'000},
  };
  // The later entry wins (updated at 2000 s over 1000 s) and opens season 3, but 10 000 ms gives
  // no start. 2 000 ms of 100 000 is treated like no progress, while 2 001 ms with no duration
  // still highlights S2E3 without a start. Only 20 000 ms yields a start position.
  for (const Case& c : cases) {
    const int season = openingSeason(info, c.history, info.item);
    EXPECT_EQ(season, c.season) << c.name;
    const auto v =
        seriesDetailValues(info, season, info.item, c.history, std::nullopt, {}, {}, texts());
    // Compared as optional ids so that a missing highlight matches a nullopt case.
    EXPECT_EQ(v.highlight ? std::optional(v.highlight->id) : std::nullopt, c.highlight) << c.name;
    EXPECT_EQ(v.playLabel, QLatin1String(c.label)) << c.name;
    EXPECT_EQ(v.playStartMs, c.start) << c.name;
    ASSERT_TRUE(v.playTarget) << c.name;
    EXPECT_EQ(v.playTarget->id, c.highlight.value_or(QStringLiteral("ep_101"))) << c.name;
    EXPECT_EQ(v.playQueue.size(), 9) << c.name;
  }
}

TEST(SeriesDetailValues, ThePlayingEpisodeIsHighlightedOverTheResumeOne) {
  const SeriesInfo info = panelSeries();
  const QList<WatchProgress> history = {
      episodeProgress(QStringLiteral("302"), 10'000, 100'000, 2'000)};
  MediaItem playing = seasonEpisodeItems(info, 1, info.item)[1];
  // Season 3 is open and the resume entry is S3E2, yet the playing S1E2 is the one highlighted.
  const auto v = seriesDetailValues(info, 3, info.item, history, playing, {}, {}, texts());
  ASSERT_TRUE(v.highlight);
  EXPECT_EQ(v.highlight->id, QStringLiteral("ep_102"));
  // seasonOfEpisode maps the highlight back to season 1, not to the season passed in.
  EXPECT_EQ(seasonOfEpisode(info, info.item, v.highlight), 1);
  EXPECT_EQ(v.playTarget->id, QStringLiteral("ep_302"));  // play continues the resume episode
}

TEST(SeriesDetailValues, APlaylistSeriesPlaysItsOwnAddress) {
  MediaItem series;
  series.id = QStringLiteral("m3u_4");
  series.name = QStringLiteral("Liste Dizisi");
  series.type = ContentType::series;
  series.streamUrl = QStringLiteral("http://127.0.0.1:9/dizi.mkv");
  series.containerExtension = QStringLiteral("mkv");
  // What the catalogue gives a playlist series without a panel.
  SeriesInfo info;
  info.item = series;
  SeriesSeason one;
  one.number = 1;
  info.seasons = {one};
  SeriesEpisode only;
  only.id = series.id;
  only.title = series.name;
  only.season = 1;
  only.episodeNum = 1;
  // The single episode reuses the series id, so its item becomes ep_m3u_4.
  info.episodes.insert(QStringLiteral("1"), {only});

  const auto v = seriesDetailValues(info, openingSeason(info, {}, series), series, {},
                                    std::nullopt, {}, {}, texts());
  ASSERT_EQ(v.seasonItems.size(), 1);
  const MediaItem& episode = v.seasonItems.first();
  EXPECT_EQ(episode.name, QStringLiteral("Liste Dizisi — S1E1"));
  // The episode item copies the series' own URL and container, which is what play uses for a
  // playlist series.
  EXPECT_EQ(episode.streamUrl, series.streamUrl);
  EXPECT_EQ(episode.containerExtension, QStringLiteral("mkv"));
  // The _one forms are used for one season and one episode.
  EXPECT_EQ(v.metaLine, QStringLiteral("1 season · 1 episode"));
  ASSERT_TRUE(v.playTarget);
  EXPECT_EQ(v.playTarget->id, QStringLiteral("ep_m3u_4"));
}

}  // namespace

// The series line counts seasons and episodes in each language's form, in the packaged tables:
// Turkish keeps the singular after a number, English and German take it for one, Arabic its own
// forms and digits.
// A details page in Arabic writes the year (and a film's running time) in Arabic digits.
TEST(DetailValues, ArabicWritesTheYearInItsOwnDigits) {
  const L10n arabic = L10n::forLanguage(readI18nMaps(), QStringLiteral("ar"));
  // Any ASCII digit left anywhere in the line, year or runtime, fails the case.
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  MediaItem m;
  m.id = QStringLiteral("vod_1");
  m.type = ContentType::vod;
  m.releaseDate = QStringLiteral("2019-04-02");
  // The 105-minute runtime also goes into the film line, so it too must come out without Latin
  // digits.
  m.duration = QStringLiteral("105");
  SeriesInfo info;
  info.item.id = QStringLiteral("s1");
  info.item.type = ContentType::series;
  info.item.releaseDate = QStringLiteral("2021-09-01");
  const struct {
    const char* page;
    QString line;
    const char16_t* year;
  } cases[] = {
      {"film", vodDetailValues(m, {}, {}, {}, arabic).metaLine.value_or(QString()), u"٢٠١٩"},
      {"series",
       seriesDetailValues(info, 1, info.item, {}, std::nullopt, {}, {}, arabic)
           .metaLine.value_or(QString()),
       u"٢٠٢١"},
  };
  for (const auto& c : cases) {
    // The year must appear in Arabic digits, and the next check allows no 0-9 anywhere in the
    // line.
    EXPECT_TRUE(c.line.contains(QString::fromUtf16(c.year)))
        << c.page << ": " << c.line.toStdString();
    EXPECT_FALSE(latinDigit.match(c.line).hasMatch()) << c.page << ": " << c.line.toStdString();
  }
}

TEST(SeriesDetailValues, TheSeriesLineCountsInEachLanguagesForm) {
  const I18nMaps maps = readI18nMaps();
  // Builds a series of seasons × episodesEach episodes and returns its meta line in the given
  // language, using the packaged tables rather than texts().
  const auto lineOf = [&](const char* language, int seasons, int episodesEach) {
    SeriesInfo info;
    info.item.id = QStringLiteral("s1");
    info.item.type = ContentType::series;
    for (int s = 1; s <= seasons; ++s) {
      SeriesSeason season;
      season.number = s;
      info.seasons << season;
      QList<SeriesEpisode> episodes;
      for (int e = 1; e <= episodesEach; ++e) {
        SeriesEpisode episode;
        episode.id = QStringLiteral("%1-%2").arg(s).arg(e);
        episode.season = s;
        episode.episodeNum = e;
        episodes << episode;
      }
      info.episodes.insert(QString::number(s), episodes);
    }
    const L10n l10n = L10n::forLanguage(maps, QLatin1String(language));
    // Without the direction marks the tables' loader puts in front of Arabic texts.
    return seriesDetailValues(info, 1, info.item, {}, std::nullopt, {}, {}, l10n)
        .metaLine.value_or(QString())
        .remove(QChar(0x200F));
  };
  const struct {
    const char* language;
    int seasons;
    int episodesEach;
    const char16_t* line;
  } cases[] = {
      {"tr", 3, 5, u"3 Sezon · 15 Bölüm"},       {"tr", 1, 1, u"1 Sezon · 1 Bölüm"},
      {"en", 3, 5, u"3 Seasons · 15 Episodes"},  {"en", 1, 1, u"1 Season · 1 Episode"},
      {"de", 3, 5, u"3 Staffeln · 15 Folgen"},   {"de", 1, 1, u"1 Staffel · 1 Folge"},
      {"ar", 3, 5, u"٣ مواسم · ١٥ حلقة"},        {"ar", 1, 2, u"موسم واحد · حلقتان"},
      {"ar", 2, 6, u"موسمان · ١٢ حلقة"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lineOf(c.language, c.seasons, c.episodesEach), QString::fromUtf16(c.line))
        << c.language << " " << c.seasons << "x" << c.episodesEach;
}
