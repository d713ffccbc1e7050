/*
 * Checks how resuming a saved history entry chooses what to play. It covers the match lookup
 * against a catalogue, the arguments handed to the fixture's "/player" route, the parental gate
 * with its PIN dialog, and the rule that only the active profile's catalogue supplies addresses.
 * Each test binds a catalogue through the fixture, sets locks or the active profile in storage,
 * and runs resumeWatchProgress to completion. A scripted PIN dialog answers the prompts and
 * records their titles, and the recorded playerArgs_ tell whether anything opened.
 */
#include <QTest>

#include "features/navigation/pin_dialog_script.h"
#include "history_fixture.h"
#include "run_task.h"
#include "state/flag_provider.h"
#include "storage/profile_store.h"
#include "ui/pin_dialog.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class WatchResumeTest : public HistoryFlowTest {
 protected:
  void resume(const WatchProgress& e) {
    // Runs until the whole flow ends, including any PIN prompt, so it uses the long wait.
    runTask(resumeWatchProgress(window_.get(), resumeDeps(), e), orvane::testkit::kLongWait);
  }
};

TEST_F(WatchResumeTest, MatchingByIdOrResolvedStreamIdOnlyInTheEntrysKind) {
  CatalogSnapshot catalog;
  MediaItem episode = mediaItem(QStringLiteral("series_9"), ContentType::series);
  episode.streamId = QStringLiteral("42");
  MediaItem movie = mediaItem(QStringLiteral("42"), ContentType::vod);
  catalog.seriesList = {episode};
  catalog.vodStreams = {movie};
  struct Case {
    QString id;
    std::optional<QString> streamId;
    ContentType type;
    QString expected;  // matched id, empty for none
  } cases[] = {
      {QStringLiteral("ep_42"), std::nullopt, ContentType::series, QStringLiteral("series_9")},
      {QStringLiteral("series_9"), QStringLiteral("7"), ContentType::series,
       QStringLiteral("series_9")},
      {QStringLiteral("x"), QStringLiteral("42"), ContentType::series, QStringLiteral("series_9")},
      {QStringLiteral("ep_42"), std::nullopt, ContentType::live, QString()},
      {QStringLiteral("42"), std::nullopt, ContentType::vod, QStringLiteral("42")},
  };
  // Series entries match by their id, by their own streamId, or by the id that ep_42 resolves to,
  // compared with the series' streamId 42. The same ep_42 as a live entry matches nothing even
  // though a movie has id 42, so the lookup stays within the entry's kind.
  for (const Case& c : cases) {
    WatchProgress e = entry(c.id, c.type, 1);
    e.streamId = c.streamId;
    e.playlistId = QStringLiteral("p");
    const MediaItem* match = resumeMatchOf(e, &catalog, {});
    EXPECT_EQ(match ? match->id : QString(), c.expected) << c.id.toStdString();
    // Without a catalogue there is never a match, whatever the entry.
    EXPECT_EQ(resumeMatchOf(e, nullptr, {}), nullptr);
  }
}

// An episode's match is its series, not something to play: the episode keeps its own id (its
// progress is saved under it) and its own address.
TEST_F(WatchResumeTest, AnEpisodeMatchedToItsSeriesKeepsItsOwnIdAndAddress) {
  MediaItem series = mediaItem(QStringLiteral("series_9"), ContentType::series,
                               QStringLiteral("http://127.0.0.1:9/series/9"));
  series.streamId = QStringLiteral("77");
  series.categoryId = QStringLiteral("s1");
  useCatalog({}, {}, {series});
  WatchProgress e = entry(QStringLiteral("ep_77"), ContentType::series, 1, 123'000, 2'400'000);
  // The entry has no streamId, so ep_77 resolves to 77, the series' stream id. The match only
  // lends its category s1; the id and both addresses come from the entry.
  resume(e);
  ASSERT_TRUE(playerArgs_.has_value());
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("ep_77"));
  EXPECT_EQ(playerArgs_->item.streamUrl, e.streamUrl);
  EXPECT_EQ(playerArgs_->streamUrl, e.streamUrl);
  EXPECT_EQ(playerArgs_->item.categoryId, QStringLiteral("s1"));
}

TEST_F(WatchResumeTest, EpisodeWithoutMatchPlaysItsStoredUrlAtItsPosition) {
  WatchProgress e = entry(QStringLiteral("ep_77"), ContentType::series, 1, 123'000, 2'400'000);
  e.streamId = QStringLiteral("77");
  e.containerExtension = QStringLiteral("mkv");
  e.imageUrl = QStringLiteral("http://127.0.0.1:9/cover.png");
  // The catalogue holds only an unrelated series, so ep_77 finds no match.
  useCatalog({}, {}, {mediaItem(QStringLiteral("series_1"), ContentType::series)});
  resume(e);
  // With no match, everything comes from the entry: its title, its address, the 123000 ms start,
  // its stream id, its container and its image as the cover. Category and genre stay empty, and no
  // playlist is passed, so index is 0.
  ASSERT_TRUE(playerArgs_.has_value());
  EXPECT_EQ(playerArgs_->title, e.title);
  EXPECT_EQ(playerArgs_->streamUrl, e.streamUrl);
  EXPECT_EQ(playerArgs_->startPositionMs, 123'000);
  EXPECT_EQ(playerArgs_->playlist, std::nullopt);
  EXPECT_EQ(playerArgs_->index, 0);
  EXPECT_FALSE(playerArgs_->catchUp);
  const MediaItem& item = playerArgs_->item;
  EXPECT_EQ(item.id, QStringLiteral("ep_77"));
  EXPECT_EQ(item.streamId, QStringLiteral("77"));
  EXPECT_EQ(item.streamUrl, e.streamUrl);
  EXPECT_EQ(item.containerExtension, QStringLiteral("mkv"));
  EXPECT_EQ(item.cover, e.imageUrl);
  EXPECT_EQ(item.categoryId, std::nullopt);
  EXPECT_EQ(item.genre, QString());
}

TEST_F(WatchResumeTest, CategoryOfTheMatchAsksForThePinAndUnlockIsResetAfterwards) {
  MediaItem channel = mediaItem(QStringLiteral("live_5"), ContentType::live);
  channel.categoryId = QStringLiteral("c1");
  channel.genre = QStringLiteral("News");
  useCatalog({channel});
  // Locking c1 and setting a PIN put the matched channel behind the gate. Making p active ties it
  // to the profile the catalogue was cached under.
  runTask(scope_->lockedCategories().setIds({QStringLiteral("c1")}));
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  WatchProgress e = entry(QStringLiteral("live_5"), ContentType::live, 1);
  e.playlistId = QStringLiteral("p");
  {
    // The right PIN is typed, but the dialog closes through its cancel button, so the prompt shows
    // and nothing plays.
    PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::CancelButton}});
    resume(e);
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("enter_pin")});
    EXPECT_FALSE(playerArgs_.has_value());
  }
  {
    PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
    resume(e);
    EXPECT_EQ(script.titles, QStringList{QStringLiteral("enter_pin")});
    ASSERT_TRUE(playerArgs_.has_value());
    EXPECT_EQ(playerArgs_->item.categoryId, QStringLiteral("c1"));
    EXPECT_EQ(playerArgs_->item.genre, QStringLiteral("News"));
    // The unlock is not left on after playing, so the next resume will ask for the PIN again.
    EXPECT_FALSE(scope_->parentalUnlocked().state());
  }
}

TEST_F(WatchResumeTest, AdultEntryUnderHiddenAndLockedAdultDoesNothingAtAll) {
  useCatalog({mediaItem(QStringLiteral("live_1"), ContentType::live)}, {}, {},
             {Category{QStringLiteral("a1"), QStringLiteral("XXX Adult"), std::nullopt}});
  runTask(scope_->lockAdult().setEnabled(true));
  runTask(scope_->lockedCategories().setIds({QStringLiteral("a1")}));
  runTask(scope_->hideAdult().setEnabled(true));
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  // The entry's id is not in the catalogue; its title alone marks it as adult.
  WatchProgress e = entry(QStringLiteral("vod_9"), ContentType::vod, 1);
  e.title = QStringLiteral("Adults only night");
  PinDialogScript script(window_.get(), {});
  resume(e);
  // Gives any late dialog or route a chance to appear before the test asserts that none came.
  testkit::spin(30);
  EXPECT_TRUE(script.titles.isEmpty());
  EXPECT_FALSE(playerArgs_.has_value());

  // With adult content shown, the same entry goes through the gate (and its PIN) instead.
  runTask(scope_->hideAdult().setEnabled(false));
  PinDialogScript again(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  resume(e);
  EXPECT_EQ(again.titles, QStringList{QStringLiteral("enter_pin")});
  EXPECT_TRUE(playerArgs_.has_value());
}

// The active profile "p" has rows m3u_1 and m3u_2; another profile "q" numbers its rows alike.
// An entry plays the address of its match in p's catalogue (by the address it played first, as a
// reload may have moved it to another id); a channel p's catalogue does not list plays nothing,
// nor does q's entry.
TEST_F(WatchResumeTest, AnEntryPlaysItsMatchInTheActiveCatalogueAndNeverAnotherProfilesAddress) {
  const QString base = QStringLiteral("http://127.0.0.1:9/");
  // p is made active to match the profile useCatalog caches and binds under.
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  useCatalog({mediaItem(QStringLiteral("m3u_1"), ContentType::live, base + "p/one.ts"),
              mediaItem(QStringLiteral("m3u_2"), ContentType::live, base + "p/two.ts")});
  struct Case {
    const char* name;
    std::optional<QString> profile;
    QString id;
    QString storedUrl;
    std::optional<QString> playedUrl;  // none: nothing opens
    QString playedId;
  } cases[] = {
      {"unowned entry with another profile's address", std::nullopt, QStringLiteral("m3u_1"),
       base + "q/one.ts", std::nullopt, QString()},
      {"unowned entry at a row's address", std::nullopt, QStringLiteral("m3u_7"), base + "p/one.ts",
       base + "p/one.ts", QStringLiteral("m3u_1")},
      {"own entry whose address moved to another row", QStringLiteral("p"), QStringLiteral("m3u_1"),
       base + "p/two.ts", base + "p/two.ts", QStringLiteral("m3u_2")},
      {"own entry without a match", QStringLiteral("p"), QStringLiteral("m3u_9"),
       base + "p/nine.ts", std::nullopt, QString()},
      {"another profile's entry", QStringLiteral("q"), QStringLiteral("m3u_1"), base + "q/one.ts",
       std::nullopt, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playerArgs_.reset();
    // Each case starts on /start with no recorded arguments, so any result can only come from this
    // resume.
    router_.go(QStringLiteral("/start"));
    WatchProgress e = entry(c.id, ContentType::live, 1, 0, 0);
    e.playlistId = c.profile;
    e.streamUrl = c.storedUrl;
    resume(e);
    // Where nothing should open there is no event to wait for, so the test spins briefly and then
    // checks that no arguments were recorded.
    if (!c.playedUrl) {
      testkit::spin(30);
      EXPECT_FALSE(playerArgs_.has_value());
      continue;
    }
    ASSERT_TRUE(playerArgs_.has_value());
    EXPECT_EQ(playerArgs_->streamUrl, c.playedUrl);
    EXPECT_EQ(playerArgs_->item.streamUrl, c.playedUrl);
    EXPECT_EQ(playerArgs_->item.id, c.playedId);
  }
}

}  // namespace
