/*
 * Tests the pure navigation helpers: the window of films around a picked one, the slice of a long
 * channel list used for zapping, when a saved position is worth resuming, and how player arguments
 * are built. Every list comes from items(), so an entry's id also gives its position.
 */
#include "features/navigation/catalog_nav.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Builds n entries whose id and name are the prefix followed by the index, e.g. "m0" to "m99" for
// 100, so an id's number is its place in the list.
QList<MediaItem> items(int n, const char* prefix = "m") {
  QList<MediaItem> out;
  for (int i = 0; i < n; ++i) {
    MediaItem m;
    m.id = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    m.name = m.id;
    out.append(m);
  }
  return out;
}

TEST(CatalogNav, VodPlayWindow) {
  const auto list = items(100);
  // Around index 3 the window is cut at the list's start and runs m0 to m27, 28 entries; around
  // index 50 it holds 49.
  const auto window = vodPlayWindow(list, list[3]);
  ASSERT_EQ(window.size(), 28);
  EXPECT_EQ(window.first().id, QStringLiteral("m0"));
  EXPECT_EQ(window.last().id, QStringLiteral("m27"));
  EXPECT_EQ(vodPlayWindow(list, list[50]).size(), 49);

  MediaItem stranger;
  stranger.id = QStringLiteral("x");
  // An entry that is not in the list gives a window holding only that entry.
  const auto alone = vodPlayWindow(list, stranger);
  ASSERT_EQ(alone.size(), 1);
  EXPECT_EQ(alone.first().id, QStringLiteral("x"));
}

TEST(CatalogNav, ZapNeighborhood) {
  struct Case { int length; int index; int wantIndex; int wantSize; const char* wantFirst; };
  // Index 300 of 1000 keeps m200 to m400, 201 entries, with the pick at 100; an index of 5000
  // clamps to m999, which gives m899 to m999 with the pick at 100; -3 clamps to 0.
  const Case cases[] = {
      {220, 219, 219, 220, "m0"},   // whole list up to 220
      {221, 0, 0, 101, "m0"},
      {1000, 300, 100, 201, "m200"},
      {1000, 5000, 100, 101, "m899"},  // past the end: the last entry first
      {1000, -3, 0, 101, "m0"},
  };
  for (const Case& c : cases) {
    const auto [index, list] = zapNeighborhood(items(c.length), c.index);
    EXPECT_EQ(index, c.wantIndex) << c.length << "/" << c.index;
    EXPECT_EQ(list.size(), c.wantSize) << c.length << "/" << c.index;
    EXPECT_EQ(list.first().id, QLatin1String(c.wantFirst)) << c.length << "/" << c.index;
  }
  EXPECT_EQ(zapNeighborhood({}, 4).first, 0);
}

TEST(CatalogNav, ResumePosition) {
  WatchProgress p;
  p.durationMs = 100000;
  struct Case { qint64 position; std::optional<qint64> want; };
  // With a 100000 ms length, 15000 and 92000 are not resumed but 15001 and 91999 are, so a
  // position resumes only when it lies strictly between 15% and 92%.
  for (const Case c : {Case{15000, std::nullopt}, Case{15001, 15001}, Case{91999, 91999},
                       Case{92000, std::nullopt}}) {
    p.positionMs = c.position;
    EXPECT_EQ(resumePositionMs(p), c.want) << c.position;
  }
  p.durationMs = 0;  // unknown length: fraction 0
  p.positionMs = 500000;
  // Because the length is unknown, the 92% cut-off cannot drop even a 500000 ms position.
  EXPECT_EQ(resumePositionMs(p), 500000);
  EXPECT_EQ(resumePositionMs(std::nullopt), std::nullopt);
}

TEST(CatalogNav, PlayerArgsForAnEntryOutsideItsList) {
  const auto list = items(5);
  MediaItem other;
  other.id = QStringLiteral("zz");
  other.name = QStringLiteral("Other");
  const PlayerArgs args = playerArgsFor(other, list, 42);
  EXPECT_EQ(args.title, QStringLiteral("Other"));
  // "zz" is not in the list, so the index falls back to 0 while the five-entry playlist is still
  // passed on; with an empty list there is no playlist at all.
  EXPECT_EQ(args.index, 0);
  ASSERT_TRUE(args.playlist.has_value());
  EXPECT_EQ(args.playlist->size(), 5);
  EXPECT_EQ(args.startPositionMs, 42);
  EXPECT_FALSE(playerArgsFor(other, {}, std::nullopt).playlist.has_value());
  EXPECT_EQ(playerArgsFor(list[3], list, std::nullopt).index, 3);
}

}  // namespace
