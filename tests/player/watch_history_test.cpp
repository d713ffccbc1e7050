/*
 * Checks WatchHistory's static rules: when progress is worth saving, when an item counts as
 * finished, and where to resume. It also checks the writes to the library store for on-demand
 * progress and for live channels, using the PlayerCore fixture's storage and manual clock.
 */
#include "player/watch_history.h"

#include <gtest/gtest.h>

#include "storage/library_store.h"
#include "player_core_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

using WatchHistoryTest = PlayerCoreTest;

TEST(WatchRules, WhenProgressIsWorthSavingAndWhenAnItemIsFinished) {
  using Moment = WatchHistory::Moment;
  struct Case {
    qint64 position;
    Moment moment;
    bool worth;
  };
  // The threshold depends on the moment: 20,000 ms of play while playing, but only 2,000 ms when
  // closing; each pair of cases sits on either side of its edge.
  const Case cases[] = {{19'999, Moment::playing, false},
                        {20'000, Moment::playing, true},
                        {1'999, Moment::closing, false},
                        {2'000, Moment::closing, true}};
  for (const Case& c : cases)
    EXPECT_EQ(WatchHistory::worthSaving(c.position, c.moment), c.worth) << c.position;

  // 92,000 of 100,000 counts as finished and 91,999 does not; a zero duration never counts as
  // finished.
  EXPECT_TRUE(WatchHistory::finished(92'000, 100'000));
  EXPECT_FALSE(WatchHistory::finished(91'999, 100'000));
  EXPECT_FALSE(WatchHistory::finished(92'000, 0));
  WatchProgress entry;
  entry.positionMs = 94'000;
  entry.durationMs = 100'000;
  EXPECT_EQ(WatchHistory::resumePointOf(entry), 94'000);
  entry.positionMs = 95'000;
  // Between 94,000 and 95,000 of 100,000, the saved position stops giving a resume point.
  EXPECT_EQ(WatchHistory::resumePointOf(entry), std::nullopt);
  // Each case pairs two positions in ms; only the first pair reports the resume point as not yet
  // reached.
  EXPECT_TRUE(WatchHistory::resumeUnreached(20'000, 5'000));
  EXPECT_FALSE(WatchHistory::resumeUnreached(15'000, 5'000));
  EXPECT_FALSE(WatchHistory::resumeUnreached(20'000, 10'000));
}

// A save on closing keeps the item's own stream address rather than the relay one passed in. A
// later save past the finish mark removes the entry.
TEST_F(WatchHistoryTest, OneEntryRuleForEveryWriterAndFinishedItemsLeave) {
  MediaItem film = mediaItem(QStringLiteral("vod_1"), ContentType::vod,
                             QStringLiteral("http://cdn.test/film/1.mp4"));
  film.cover = QStringLiteral("http://cdn.test/cover.jpg");
  const WatchHistory::Watched watched{film, QStringLiteral("Film"),
                                      QStringLiteral("https://relay.test/proxy/stream?t=secret"),
                                      QStringLiteral("mkv")};
  runTask(watchHistory->saveProgress(watched, 5'000, 100'000, WatchHistory::Moment::closing));
  QList<WatchProgress> saved = storage_->library().getHistory();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved.first().positionMs, 5'000);
  EXPECT_EQ(saved.first().imageUrl, QStringLiteral("http://cdn.test/cover.jpg"));
  // A relay address carries the session: the item's own goes in.
  EXPECT_EQ(saved.first().streamUrl, QStringLiteral("http://cdn.test/film/1.mp4"));
  EXPECT_EQ(saved.first().containerExtension, QStringLiteral("mkv"));

  // 93,000 of 100,000 is finished by the rule tested above, so the entry leaves the history.
  runTask(watchHistory->saveProgress(watched, 93'000, 100'000, WatchHistory::Moment::playing));
  EXPECT_TRUE(storage_->library().getHistory().isEmpty());
}

// Remembering the same live channel twice within 1,800 ms writes once. After kLiveRepeat more, it
// is written again with updatedAt at the clock's new time.
TEST_F(WatchHistoryTest, ALiveChannelOpenedAndThenWatchedIsWrittenOnce) {
  const MediaItem live = mediaItem(QStringLiteral("live_1"), ContentType::live,
                                   QStringLiteral("http://cdn.test/ch/1.ts"));
  const WatchHistory::Watched watched{live, QStringLiteral("One"), live.streamUrl, std::nullopt};
  int writes = 0;
  // Counts every history change signal, so a second write would show here.
  QObject::connect(&history(), &HistoryController::entriesChanged, [&] { ++writes; });
  runTask(watchHistory->rememberLive(watched));  // the live page opens it
  clock_.advance(1800ms);
  runTask(watchHistory->rememberLive(watched));  // the player, once it played
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(storage_->library().getHistory().size(), 1);
  clock_.advance(WatchHistory::kLiveRepeat);
  runTask(watchHistory->rememberLive(watched));  // watched again later
  EXPECT_EQ(storage_->library().getHistory().first().updatedAt, clock_.now());
}

}  // namespace
