/*
 * Exercises the rules that tie watch history and catalog entries to a media item: finding a
 * progress entry, the fraction shown on a poster, the catalog item last watched for a kind, and
 * the catalog item matching a given item. Two helpers build history entries and items with only
 * the fields a case needs, and a third turns a lookup result into a comparable id. Each test runs
 * a table of cases against one fixed history or catalog, so the order of entries matters where the
 * first match wins.
 */
#include "models/media_matching.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A fixed base time keeps the entries' update times the same on every run, so ordering by recency
// stays deterministic.
const DateTime kBase = DateTime::utc(2024, 1, 1);

// Duration is always 10000 ms, so a position reads directly as ten-thousandths (5000 gives 0.5);
// updatedAt lies minutesAgo minutes before kBase, so a larger value means an older entry.
WatchProgress entry(const char* id, ContentType type, const QString& title = QString(),
                    std::optional<QString> streamId = std::nullopt, qint64 position = 0,
                    int minutesAgo = 0) {
  WatchProgress p;
  p.id = QString::fromUtf8(id);
  p.type = type;
  p.title = title;
  p.streamId = std::move(streamId);
  p.positionMs = position;
  p.durationMs = 10'000;
  p.updatedAt = kBase.addSeconds(-60 * minutesAgo);
  return p;
}

MediaItem matchItem(const char* id, ContentType type, const QString& name = QString(),
               std::optional<QString> streamId = std::nullopt) {
  MediaItem m;
  m.id = QString::fromUtf8(id);
  m.type = type;
  m.name = name;
  m.streamId = std::move(streamId);
  return m;
}

QString foundId(const QList<WatchProgress>& history, const MediaItem& m) {
  const auto found = findProgressForMedia(history, m);
  return found ? found->id : QStringLiteral("<none>");
}

}  // namespace

TEST(MediaMatching, FindProgressPasses) {
  const auto vod = ContentType::vod;
  const QList<WatchProgress> history = {
      entry("ep_123", ContentType::series, QStringLiteral("Show — S1E1")),
      entry("77", vod, QStringLiteral("Old Movie")),
      entry("vod_5", vod, QStringLiteral("Five"), QStringLiteral("x5")),
      entry("m3u_3", vod, QStringLiteral(" The  Title ")),
      entry("live_9", ContentType::live, QStringLiteral("Channel")),
  };
  struct Case {
    MediaItem m;
    const char* expected;
  };
  // A stream id of " 123 " is trimmed before it is matched against "ep_123", and titles match
  // ignoring case and outer spaces. The same title on a series item or on a live channel finds
  // nothing, and an empty id finds nothing.
  const Case cases[] = {
      {matchItem("vod_5", vod), "vod_5"},                                  // 1: same id
      {matchItem("vod_123", vod, {}, QStringLiteral(" 123 ")), "ep_123"},  // 2: ep_ + stream id
      {matchItem("m3u_1", vod, {}, QStringLiteral("x5")), "vod_5"},        // 2: equal stream id
      {matchItem("vod_77", vod), "77"},                                    // 3: without vod_
      {matchItem("m3u_8", vod, QStringLiteral(" the  title")), "m3u_3"},   // 4: title
      {matchItem("m3u_8", ContentType::series, QStringLiteral("The  Title")), "<none>"},
      {matchItem("live_1", ContentType::live, QStringLiteral("Channel")), "<none>"},
      {matchItem("", vod), "<none>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(foundId(history, c.m), QLatin1String(c.expected)) << c.m.id.toStdString();
  // An empty history yields nothing, even for an id that matched above.
  EXPECT_FALSE(findProgressForMedia({}, matchItem("vod_5", vod)));
}

TEST(MediaMatching, PosterProgressBounds) {
  const MediaItem movie = matchItem("vod_1", ContentType::vod);
  struct Case {
    qint64 position;
    std::optional<double> shown;
  };
  // With the 10000 ms duration, 200 is exactly 2% and 9200 exactly 92%. Both give nothing, so a
  // fraction is shown only strictly between those bounds; 201 gives 0.0201.
  for (const Case& c : {Case{200, std::nullopt}, Case{201, 0.0201}, Case{5000, 0.5},
                        Case{9199, 0.9199}, Case{9200, std::nullopt}}) {
    const auto shown =
        posterProgressFor({entry("vod_1", ContentType::vod, {}, {}, c.position)}, movie);
    ASSERT_EQ(shown.has_value(), c.shown.has_value()) << c.position;
    if (shown) {
      EXPECT_DOUBLE_EQ(*shown, *c.shown);
    }
  }
  // A live entry halfway through still gives no poster fraction.
  EXPECT_FALSE(posterProgressFor({entry("live_1", ContentType::live, {}, {}, 5000)},
                                 matchItem("live_1", ContentType::live)));
}

TEST(MediaMatching, SeriesPosterUsesTheLatestEpisode) {
  const auto series = ContentType::series;
  const MediaItem show = matchItem("series_4", series, QStringLiteral("Show"));
  // ep_3 is the newest, but "Showtime" only starts with the show's name and does not match it.
  // ep_4 is newer still but is a vod entry, and ep_1 is older than ep_2.
  const QList<WatchProgress> history = {
      entry("ep_1", series, QStringLiteral("show — S1E1"), {}, 3000, 10),
      entry("ep_2", series, QStringLiteral("SHOW — S1E2"), {}, 6000, 5),
      entry("ep_3", series, QStringLiteral("Showtime"), {}, 8000, 1),
      entry("ep_4", ContentType::vod, QStringLiteral("Show"), {}, 7000, 0),
  };
  // ep_2, five minutes old at 6000 of 10000 ms, is the latest matching episode, giving 0.6. The
  // title "SHOW — S1E2" matches "Show" regardless of case.
  EXPECT_EQ(posterProgressFor(history, show), 0.6);
  EXPECT_FALSE(posterProgressFor({}, show));
  EXPECT_FALSE(posterProgressFor(history, matchItem("series_5", series, QStringLiteral("Other"))));
}

TEST(MediaMatching, LastWatchedPoster) {
  const auto series = ContentType::series;
  const QList<MediaItem> items = {
      matchItem("series_1", series, QStringLiteral("Alpha"), QStringLiteral("1")),
      matchItem("series_2", series, QStringLiteral("Beta: Origins"), QStringLiteral("2")),
      matchItem("series_3", series, QStringLiteral("Beta"), QStringLiteral(" 2 ")),
  };
  struct Case {
    QList<WatchProgress> history;
    ContentType kind;
    const char* expected;
  };
  // The history entry's type and the requested kind are compared, not the catalog item's type: a
  // vod entry with id "series_1" still finds series_1 when the kind is vod. "beta — S2E4" picks
  // "Beta" over "Beta: Origins", and an entry that matches nothing ("Gamma") is passed over for
  // the next one.
  const Case cases[] = {
      {{entry("series_1", series)}, series, "series_1"},
      {{entry("ep_2", series)}, series, "series_2"},  // first item wins for a repeated stream id
      {{entry("ep_99", series, QStringLiteral("beta — S2E4"))}, series, "series_3"},
      {{entry("ep_99", series, QStringLiteral("Gamma")), entry("series_1", series)},
       series,
       "series_1"},
      {{entry("series_1", ContentType::vod)}, ContentType::vod, "series_1"},
      {{entry("vod_99", ContentType::vod, QStringLiteral("Alpha"))}, ContentType::vod, "<none>"},
      {{entry("series_1", series)}, ContentType::vod, "<none>"},
  };
  for (const Case& c : cases) {
    const auto found = lastWatchedPoster(c.history, items, c.kind);
    EXPECT_EQ(found ? found->id : QStringLiteral("<none>"), QLatin1String(c.expected))
        << c.expected;
  }
  // An empty catalog yields nothing whatever the history holds.
  EXPECT_FALSE(lastWatchedPoster({entry("series_1", series)}, {}, series));
}

TEST(MediaMatching, MatchCatalogPoster) {
  const QList<MediaItem> items = {
      matchItem("vod_1", ContentType::vod, QStringLiteral("One"), QStringLiteral("1")),
      matchItem("series_2", ContentType::series, QStringLiteral("Two"), QStringLiteral("2")),
      matchItem("vod_3", ContentType::vod, QStringLiteral("Three"), QStringLiteral("3")),
  };
  struct Case {
    MediaItem m;
    const char* expected;
  };
  // A trimmed stream id (" 1 ") finds vod_1. A series title matches a catalog name followed by ":
  // " but not "Twofold". A vod item named "Two" does not reach the series item of that name.
  const Case cases[] = {
      {matchItem("vod_3", ContentType::vod), "vod_3"},
      {matchItem("m3u_0", ContentType::vod, {}, QStringLiteral(" 1 ")), "vod_1"},
      {matchItem("ep_7", ContentType::series, QStringLiteral("Two: The Return")), "series_2"},
      {matchItem("ep_7", ContentType::series, QStringLiteral("Twofold")), "<none>"},
      {matchItem("vod_9", ContentType::vod, QStringLiteral("Two")), "<none>"},
  };
  for (const Case& c : cases) {
    const auto found = matchCatalogPoster(items, c.m);
    EXPECT_EQ(found ? found->id : QStringLiteral("<none>"), QLatin1String(c.expected))
        << c.expected;
  }
  // Both an empty optional item and an empty catalog yield nothing.
  EXPECT_FALSE(matchCatalogPoster(items, std::optional<MediaItem>()));
  EXPECT_FALSE(matchCatalogPoster({}, items[0]));
}
