/*
 * Tests LiveScreenState, the state behind the live TV page, over a real state scope whose
 * catalogue is read from a cached snapshot. openCatalogue stores a one-category catalogue for a
 * new playlist and rebuilds the scope, and makeState then builds a LiveScreenState on it. The
 * fixture fills in what is playing, the short-guide loader and the PIN answer, and records each
 * player push in pushed_ instead of opening a player. The tests cover how the index is built
 * (inline or on a worker), dead-stream hiding, profile switches, channel up and down, recents and
 * favourites, the parental PIN, on-now titles and the now-watching mark.
 */
#include "features/live/live_screen_state.h"
#include "player/watch_history.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

#include "models/playlist_profile.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "features/navigation/parental_gate.h"
#include "features/navigation/pin_dialog_script.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/history_controller.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

const QString kRecent = QStringLiteral("Son izlenen");
const QString kFavorites = QStringLiteral("Favoriler");

// Resolves at once to the given answer, so the default unlock callback grants or refuses without
// showing any dialog.
QCoro::Task<bool> answer(bool grant) { co_return grant; }

// Records the player request instead of opening a player, so tests can check the item, the index
// and the playlist that were handed over.
QCoro::Task<void> record(QList<PlayerArgs>* pushed, PlayerArgs args) {
  pushed->append(std::move(args));
  co_return;
}

// Test-made channels of one Turkish news category: "Haber Kanal 1" ... in stream order.
QList<MediaItem> newsChannels(int count, const QString& prefix = QStringLiteral("ch")) {
  // Each id has the form prefix_index, and each name pads the index to four digits, so names sort
  // in the same order as the channels are made.
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) {
    MediaItem c;
    c.id = QStringLiteral("%1_%2").arg(prefix).arg(i);
    c.name = QStringLiteral("Haber Kanal %1").arg(i, 4, 10, QLatin1Char('0'));
    c.type = ContentType::live;
    c.streamId = QString::number(1000 + i);
    c.categoryId = QStringLiteral("1");
    c.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(i);
    out.append(c);
  }
  return out;
}

class LiveScreenStateTest : public ScopeTest {
 protected:
  // The state is dropped first, while the scope whose controllers it was built from still exists,
  // and only then the window and the base fixture.
  void TearDown() override {
    state_.reset();
    window_.reset();
    ScopeTest::TearDown();
  }

  // A profile whose cached catalogue holds `channels`, active in a fresh state scope with the
  // catalogue shown.
  void openCatalogue(const QString& playlistId, const QList<MediaItem>& channels) {
    // The old state goes before makeScope replaces the scope, so it never outlives the controllers
    // it was given.
    state_.reset();
    CatalogSnapshot s;
    s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("TR | Haber"), std::nullopt}};
    s.liveStreams = channels;
    s.fetchedAt = clock_.now();
    s.playlistId = playlistId;
    runTask(storage_->profiles().savePlaylists({xtreamProfile(playlistId, backend_.base())}));
    runTask(storage_->profiles().setActivePlaylistId(playlistId));
    runTask(storage_->catalogCache().saveCatalog(s));
    makeScope();
    scope_->catalog().start();
    ASSERT_TRUE(testkit::spinUntil([this] { return scope_->catalog().state().hasValue(); }));
  }

  LiveScreenState& makeState(std::function<QCoro::Task<bool>(MediaItem)> unlock = nullptr) {
    StateScope& st = *scope_;
    // The default unlock reads grant_ on each call, so a test can change the answer after the
    // state is built.
    if (!unlock) unlock = [this](MediaItem) { return answer(grant_); };
    if (!watchHistory_)
      watchHistory_ = std::make_unique<WatchHistory>(st.history(), clock_);
    // The playing callback reads playing_ on each call, so tests set playing_ and then call
    // refresh() to have the state see it.
    state_ = std::make_unique<LiveScreenState>(LiveScreenState::Inputs{
        .catalog = st.catalog(),
        .favorites = st.favorites(),
        .history = st.history(),
        .watchHistory = *watchHistory_,
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = storage_,
        .clock = clock_,
        .playing = [this] { return playing_; },
        .loadShortEpg = loadShortEpg_,
        .unlock = std::move(unlock),
        .pushPlayer = [this](PlayerArgs args) { return record(&pushed_, std::move(args)); },
    });
    return *state_;
  }

  QStringList shownIds() const {
    QStringList ids;
    for (const MediaItem& c : state_->view().channels) ids << c.id;
    return ids;
  }

  void saveRecent(const QString& id, int minutesAgo) {
    WatchProgress p;
    p.id = id;
    p.type = ContentType::live;
    p.title = id;
    // Each call sets updatedAt to that many minutes before now, so a smaller minutesAgo is a more
    // recent entry.
    p.updatedAt = clock_.now().addSeconds(-60 * minutesAgo);
    p.playlistId = storage_->profiles().activePlaylistId();
    runTask(scope_->history().save(p));
  }

  std::unique_ptr<WatchHistory> watchHistory_;
  std::unique_ptr<LiveScreenState> state_;
  std::unique_ptr<QWidget> window_;
  std::function<QCoro::Task<QList<EpgProgram>>(MediaItem)> loadShortEpg_;
  std::optional<MediaItem> playing_;
  bool grant_ = true;
  QList<PlayerArgs> pushed_;
};

TEST_F(LiveScreenStateTest, BelowTheWorkerThresholdTheIndexIsInlineFromItASkeletonFirst) {
  // The branch checks kWorkerThreshold itself, so the expectations hold whichever side of it each
  // count falls.
  for (const int count : {179, 180}) {
    SCOPED_TRACE(count);
    openCatalogue(QStringLiteral("p%1").arg(count), newsChannels(count));
    LiveScreenState& state = makeState();
    QSignalSpy settled(&state, &LiveScreenState::indexBuildSettled);
    if (count < LiveBrowseIndex::kWorkerThreshold) {
      EXPECT_FALSE(state.view().indexLoading);
      EXPECT_FALSE(state.index()->isSkeleton());
    } else {
      // The skeleton lists every channel and offers no facets while the worker runs.
      EXPECT_TRUE(state.view().indexLoading);
      EXPECT_TRUE(state.view().countries.isEmpty());
      EXPECT_EQ(state.view().channels.size(), count);
      ASSERT_TRUE(settled.wait(10000));
      // The signal's argument is true here because the worker's index was applied; the key-change
      // test expects false.
      EXPECT_TRUE(settled.first().first().toBool());
      EXPECT_FALSE(state.view().indexLoading);
    }
    // Both paths pick the same default country from the single "TR | Haber" category.
    EXPECT_EQ(state.view().selectedCountry, QStringLiteral("Türkiye"));
    EXPECT_EQ(state.view().channels.size(), count);
  }
}

TEST_F(LiveScreenStateTest, AKeyChangeDuringABackgroundBuildDropsItsResult) {
  const QList<MediaItem> channels = newsChannels(200);
  openCatalogue(QStringLiteral("pkey"), channels);
  LiveScreenState& state = makeState();
  // 200 channels are enough to send the index build to a worker, and the test relies on that.
  ASSERT_TRUE(state.indexBuilding());
  QSignalSpy settled(&state, &LiveScreenState::indexBuildSettled);
  // Hold every worker until the key has changed, so the build cannot finish first on a busy
  // machine; the guard lets them go on every way out of the test.
  // A holder still queued behind the build when the test ends runs later, so the semaphore is
  // shared with the holders rather than owned by this frame.
  struct HeldWorkers {
    std::shared_ptr<QSemaphore> hold = std::make_shared<QSemaphore>();
    int count = QThreadPool::globalInstance()->maxThreadCount();
    HeldWorkers() {
      for (int i = 0; i < count; ++i)
        QThreadPool::globalInstance()->start([hold = hold] { hold->acquire(); });
    }
    void release() {
      // Frees one permit for each holder that was started.
      hold->release(count);
      // Zeroing the count makes the destructor's second release free nothing.
      count = 0;
    }
    ~HeldWorkers() { release(); }
  } workers;

  // The key after one more dead-stream mark has an index remembered already.
  const CatalogSnapshot& catalog = scope_->catalog().state().value();
  const BrowseIndexKey next =
      BrowseIndexKey::of(catalog, ContentType::live, channels.size(), 1, true, 1);
  const QList<MediaItem> remembered = channels.mid(0, 3);
  // Seeds the cache under the next key with an index of only three channels, so the test can tell
  // which index the state ends up with.
  LiveBrowseIndex::remember(next, LiveBrowseIndex(remembered, catalog.liveCategories));
  // One more dead-stream key moves the state's key to next while the background build is still
  // held.
  runTask(scope_->deadStreams().addKeys({QStringLiteral("other|u|http://127.0.0.1:9/x")}));
  workers.release();

  ASSERT_TRUE(settled.wait(10000));
  // false means the finished build was thrown away because the key had changed.
  EXPECT_FALSE(settled.first().first().toBool());
  EXPECT_FALSE(state.indexBuilding());
  // The state took the three-channel index remembered for the new key, not the 200-channel result
  // of the build.
  EXPECT_EQ(state.index()->sourceItems().size(), 3);
  EXPECT_EQ(state.view().channels.size(), 3);
}

// A channel the player marks dead while the page is shown leaves the page's list once the app's
// dead-stream memo lands; with hiding turned off it is back.
TEST_F(LiveScreenStateTest, AChannelMarkedDeadWhileShownLeavesTheListOnceTheMemoLands) {
  const QList<MediaItem> channels = newsChannels(12);
  openCatalogue(QStringLiteral("pdead"), channels);
  ASSERT_TRUE(memoSettled());
  makeState();
  ASSERT_EQ(shownIds().size(), 12);

  // Marks channel 4, one of the twelve, as dead; the list drops to eleven only after the memo
  // settles.
  runTask(scope_->deadStreams().markDead(channels[4]));
  ASSERT_TRUE(memoSettled());
  EXPECT_TRUE(testkit::spinUntil([&] { return shownIds().size() == 11; }));
  EXPECT_FALSE(shownIds().contains(channels[4].id));

  // With hiding turned off, the same dead mark no longer filters anything, so all twelve come
  // back.
  runTask(scope_->hideDeadStreams().set(false));
  EXPECT_TRUE(testkit::spinUntil([&] { return shownIds().size() == 12; }));
}

TEST_F(LiveScreenStateTest, AnotherProfileWithEqualCountsNeverShowsTheOldChannels) {
  // Both catalogues have twelve channels in one category, so anything keyed on counts alone would
  // match; the first id tells which catalogue is shown.
  openCatalogue(QStringLiteral("pa"), newsChannels(12, QStringLiteral("a")));
  makeState();
  EXPECT_EQ(shownIds().first(), QStringLiteral("a_0"));
  openCatalogue(QStringLiteral("pb"), newsChannels(12, QStringLiteral("b")));
  makeState();
  EXPECT_EQ(shownIds().first(), QStringLiteral("b_0"));
  EXPECT_EQ(shownIds().size(), 12);
}

TEST_F(LiveScreenStateTest, ChannelUpAndDownWrapAroundTheShownList) {
  struct Case {
    int count;
    std::optional<int> playing;
    int delta;
    std::optional<int> opened;
  };
  // The expected rows follow (playing + delta + count) % count; for example playing 4 with +1
  // gives (4+1)%5 = 0, and playing 0 with -1 gives (0-1+5)%5 = 4.
  const Case cases[] = {
      {1, std::nullopt, 1, std::nullopt}, {1, 0, -1, std::nullopt},  // one channel: nothing
      {5, 4, 1, 0},                       {5, 0, -1, 4},             // wrap at both ends
      {5, 2, 1, 3},                       {5, 2, -1, 1},
      {5, std::nullopt, 1, 1},            {5, std::nullopt, -1, 4},  // from the hero, the first
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    openCatalogue(QStringLiteral("pz%1").arg(n++), newsChannels(c.count));
    runTask(scope_->history().clear());  // no last watched hero from the earlier cases
    playing_.reset();
    LiveScreenState& state = makeState();
    QCoreApplication::processEvents();  // the hero's after-frame work
    const QList<MediaItem> list = state.view().channels;
    if (c.playing) {
      playing_ = list[*c.playing];
      // refresh() makes the state read the new playing_ value before the nudge.
      state.refresh();
    }
    pushed_.clear();
    runTask(state.nudgeTvChannel(c.delta));
    if (!c.opened) {
      EXPECT_TRUE(pushed_.isEmpty());
      continue;
    }
    ASSERT_EQ(pushed_.size(), 1);
    EXPECT_EQ(pushed_[0].item.id, list[*c.opened].id);
    EXPECT_EQ(pushed_[0].index, *c.opened);
    // The whole shown list is handed over, because five or fewer channels stay far below any
    // windowing.
    EXPECT_EQ(pushed_[0].playlist->size(), c.count);
    EXPECT_FALSE(pushed_[0].catchUp);
  }
}

TEST_F(LiveScreenStateTest, OpeningAChannelRemembersItAndHandsTheListAround) {
  openCatalogue(QStringLiteral("popen"), newsChannels(300));
  LiveScreenState& state = makeState();
  QSignalSpy settled(&state, &LiveScreenState::indexBuildSettled);
  ASSERT_TRUE(settled.wait(10000));
  // Row 250 of 300 has 49 rows after it, so the handed list runs from row 150 to row 299: 100 + 1
  // + 49 = 150 items, with the opened one at index 100.
  runTask(state.openRow(250));
  ASSERT_EQ(pushed_.size(), 1);
  // More than 220 channels: 100 before and 100 after.
  EXPECT_EQ(pushed_[0].playlist->size(), 150);
  EXPECT_EQ(pushed_[0].index, 100);
  EXPECT_EQ(pushed_[0].title, pushed_[0].item.name);
  // Opening a row writes a live history entry right away, holding the channel's id and stream id.
  ASSERT_FALSE(scope_->history().state().isEmpty());
  const WatchProgress saved = scope_->history().state().first();
  EXPECT_EQ(saved.id, pushed_[0].item.id);
  EXPECT_EQ(saved.type, ContentType::live);
  EXPECT_EQ(saved.streamId, pushed_[0].item.streamId);
  // Opening a channel that is not locked leaves the parental unlock flag off.
  EXPECT_FALSE(scope_->parentalUnlocked().state());
}

TEST_F(LiveScreenStateTest, PseudoCountriesFollowLiveFavouritesAndHistory) {
  const QList<MediaItem> channels = newsChannels(6);
  openCatalogue(QStringLiteral("ppseudo"), channels);
  LiveScreenState& state = makeState();
  EXPECT_FALSE(state.view().countries.contains(kFavorites));
  EXPECT_FALSE(state.view().countries.contains(kRecent));

  // The first live favourite adds the favourites pseudo-country at the top of the rail; the
  // recents one stays absent.
  runTask(state.toggleFavorite(channels[3]));
  ASSERT_FALSE(state.view().countries.isEmpty());
  EXPECT_EQ(state.view().countries.first(), kFavorites);
  EXPECT_FALSE(state.view().countries.contains(kRecent));

  saveRecent(channels[1].id, 5);
  // Two pseudo-countries plus at least one real country, with favourites ordered before recents.
  ASSERT_GE(state.view().countries.size(), 3);
  EXPECT_EQ(state.view().countries.mid(0, 2), (QStringList{kFavorites, kRecent}));

  state.chooseCountry(kFavorites);
  EXPECT_EQ(shownIds(), QStringList{channels[3].id});
  // Row actions for recents are offered only under the recents pseudo-country, as the recents test
  // shows.
  EXPECT_FALSE(state.view().recentsActions);
  // The choice is stored at once.
  ASSERT_TRUE(testkit::spinUntil([this] {
    // The choice is stored under the liveCountry browse key, which is polled here until it is
    // written.
    return storage_->settings().catalogBrowseValue(QStringLiteral("liveCountry")) == kFavorites;
  }));
}

TEST_F(LiveScreenStateTest, RemovingARecentAndUndoingPutsItBackInPlace) {
  const QList<MediaItem> channels = newsChannels(5);
  openCatalogue(QStringLiteral("precent"), channels);
  LiveScreenState& state = makeState();
  saveRecent(channels[0].id, 30);
  saveRecent(channels[1].id, 20);
  saveRecent(channels[2].id, 10);
  state.chooseCountry(kRecent);
  ASSERT_TRUE(state.view().recentsActions);
  // Entries saved 10, 20 and 30 minutes ago are shown newest first: channels 2, 1, 0.
  const QStringList before = {channels[2].id, channels[1].id, channels[0].id};
  EXPECT_EQ(shownIds(), before);

  // The removal returns the entry it took out, which restoreRecent needs in order to undo it.
  const std::optional<WatchProgress> removed = runTask(state.removeFromRecents(channels[1]));
  ASSERT_TRUE(removed);
  EXPECT_EQ(shownIds(), (QStringList{channels[2].id, channels[0].id}));
  // The restored entry keeps its original time, and the expected order puts it back between the
  // other two.
  runTask(state.restoreRecent(*removed));
  EXPECT_EQ(shownIds(), before);

  // Clearing every live entry takes "Son izlenen" away and falls back to a real country.
  runTask(state.clearLiveRecents());
  EXPECT_FALSE(state.view().countries.contains(kRecent));
  // With no live recents left, the selection falls back to the real country the single category
  // gives.
  EXPECT_EQ(state.view().selectedCountry, QStringLiteral("Türkiye"));
}

TEST_F(LiveScreenStateTest, AWrongPinOpensNothingAndWritesNoHistory) {
  const QList<MediaItem> channels = newsChannels(4);
  openCatalogue(QStringLiteral("ppin"), channels);
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  // Only channel 2 is locked, so only its row should ask for the PIN.
  runTask(scope_->lockedChannels().setIds({channels[2].id}));
  StateScope& st = *scope_;
  ParentalGate gate{st.catalog(), st.contentFilters(), storage_, st.l10n()};
  window_ = std::make_unique<QWidget>();
  window_->resize(800, 600);
  // The dialog's parent is a child of a shown window, held through a QPointer so the unlock
  // callback can tell if it has gone.
  QPointer<QWidget> context = new QWidget(window_.get());
  window_->show();
  // This unlock runs the real parental gate and PIN dialog instead of the fixture's fixed answer.
  LiveScreenState& state = makeState(
      [context, &gate](MediaItem item) { return ensureContentUnlocked(context, gate, item); });
  const int row = static_cast<int>(shownIds().indexOf(channels[2].id));
  ASSERT_GE(row, 0);
  EXPECT_TRUE(state.isLocked(channels[2]));

  // The script answers the next PIN dialog with a wrong code and submits it.
  PinDialogScript wrong(window_.get(), {{QStringLiteral("9999"), Close::Submit}});
  runTask(state.openRow(row));
  // A refused PIN stops the opening before both the player push and the history write.
  EXPECT_TRUE(pushed_.isEmpty());
  EXPECT_TRUE(scope_->history().state().isEmpty());

  PinDialogScript right(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  runTask(state.openRow(row));
  ASSERT_EQ(pushed_.size(), 1);
  // One PIN entry covers one opening.
  EXPECT_FALSE(scope_->parentalUnlocked().state());
}

}  // namespace

namespace {

// Resolves at once to the given programmes.
QCoro::Task<QList<EpgProgram>> guideOf(QList<EpgProgram> programmes) { co_return programmes; }

// Each channel's short guide: a programme ending 10 minutes after `at`, then the next one;
// every request is counted per channel.
struct ScriptedGuide {
  // The time both programmes are placed around; the test keeps it fixed while the clock moves on.
  DateTime at;
  QString prefix;
  // Counts the requests for each channel id, so tests can wait for a re-request after a programme
  // ends.
  QHash<QString, int> asked;

  QCoro::Task<QList<EpgProgram>> operator()(const MediaItem& channel) {
    ++asked[channel.id];
    // The now programme runs from 10 minutes before at to 10 minutes after it; the next one runs
    // from then until 70 minutes after at.
    EpgProgram now{prefix + QStringLiteral(" now ") + channel.id, at.addSeconds(-600),
                   at.addSeconds(600)};
    EpgProgram next{prefix + QStringLiteral(" next ") + channel.id, at.addSeconds(600),
                    at.addSeconds(4200)};
    return guideOf({now, next});
  }
};

TEST_F(LiveScreenStateTest, OnNowTitlesLastUntilTheirProgrammeEndsAndNotIntoAnotherProfile) {
  openCatalogue(QStringLiteral("pa"), newsChannels(3));
  auto guide =
      std::make_shared<ScriptedGuide>(ScriptedGuide{clock_.now(), QStringLiteral("A"), {}});
  // The guide is shared so the test can change its prefix and read its counts after the state has
  // copied the loader.
  loadShortEpg_ = [guide](MediaItem channel) { return (*guide)(channel); };
  LiveScreenState& state = makeState();
  const auto titleOf = [&state](const QString& id) { return state.view().nowTitles.value(id); };
  ASSERT_TRUE(testkit::spinUntil([&] { return guide->asked.size() == 3; }));
  // Titles are held back for one kEpgBatch so that titles which arrive together are shown
  // together; moving the clock releases them.
  clock_.advance(LiveScreenState::kEpgBatch);  // titles arriving together show together
  ASSERT_TRUE(testkit::spinUntil([&] { return state.view().nowTitles.size() == 3; }));
  EXPECT_EQ(titleOf(QStringLiteral("ch_0")), QStringLiteral("A now ch_0"));
  // With no history the hero is the first channel, so it shows ch_0's now title.
  EXPECT_EQ(state.view().heroNowTitle, QStringLiteral("A now ch_0"));
  EXPECT_EQ(guide->asked.value(QStringLiteral("ch_1")), 1);

  // The programme ends: its title goes, and the next one is asked for and shown.
  clock_.advance(std::chrono::seconds(600));
  // The clock is now more than 600 seconds past at, so the now programme has ended and its title
  // is removed at once, before any new guide request.
  EXPECT_TRUE(titleOf(QStringLiteral("ch_1")).isEmpty());
  ASSERT_TRUE(testkit::spinUntil([&] { return guide->asked.value(QStringLiteral("ch_1")) == 2; }));
  clock_.advance(LiveScreenState::kEpgBatch);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return titleOf(QStringLiteral("ch_1")) == QStringLiteral("A next ch_1"); }));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return state.view().heroNowTitle == QStringLiteral("A next ch_0"); }));

  // Another profile whose channels have the same ids: no title of the first one shows.
  guide->prefix = QStringLiteral("B");
  const int askedBefore = guide->asked.value(QStringLiteral("ch_2"));
  CatalogSnapshot other;
  other.liveCategories = scope_->catalog().state().value().liveCategories;
  other.liveStreams = newsChannels(3);
  other.fetchedAt = clock_.now();
  other.playlistId = QStringLiteral("pb");
  runTask(storage_->catalogCache().saveCatalog(other));
  // Binding pb reuses the channel ids ch_0 to ch_2, so only clearing titles when the profile
  // changes keeps the A titles from showing.
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("pb")));
  ASSERT_EQ(state.view().channels.size(), 3);
  for (const QString& title : state.view().nowTitles) EXPECT_FALSE(title.startsWith(u'A'));
  EXPECT_FALSE(state.view().heroNowTitle.value_or(QString()).startsWith(u'A'));
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return guide->asked.value(QStringLiteral("ch_2")) == askedBefore + 1; }));
  clock_.advance(LiveScreenState::kEpgBatch);
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return titleOf(QStringLiteral("ch_2")) == QStringLiteral("B next ch_2"); }));
}

// A playlist numbers its rows in order, so a reload in another order gives the playing channel's
// id to another row: the mark and the hero follow the address that plays.
TEST_F(LiveScreenStateTest, TheNowWatchingMarkFollowsTheAddressThroughAReloadInAnotherOrder) {
  testkit::LoopbackServer panel;
  const auto playlist = [&panel](const QStringList& names) {
    // The playlist is built from names in the given order, with each entry in the TR | Haber group
    // and a stream address built from its name.
    QByteArray out = "#EXTM3U\n";
    for (const QString& name : names)
      out += "#EXTINF:-1 group-title=\"TR | Haber\"," + name.toUtf8() + "\n" +
             panel.base().toUtf8() + "/live/" + name.toUtf8() + ".ts\n";
    return out;
  };
  const QStringList first{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
  panel.route("/list.m3u", testkit::ScriptedResponse::text(200, playlist(first)));
  PlaylistProfile profile;
  profile.id = QStringLiteral("pm3u");
  profile.name = QStringLiteral("List");
  profile.type = PlaylistType::m3uUrl;
  profile.m3uUrl = panel.base() + QStringLiteral("/list.m3u");
  runTask(storage_->profiles().savePlaylists({profile}));
  runTask(storage_->profiles().setActivePlaylistId(profile.id));
  makeScope();
  // The catalogue is loaded from the local server rather than from a cached snapshot, so a reload
  // can give the channels in another order.
  runTask(scope_->catalog().forceRefresh());
  ASSERT_TRUE(scope_->catalog().state().hasValue());
  ASSERT_EQ(scope_->catalog().state().value().liveStreams.size(), 3);

  LiveScreenState& state = makeState();
  const auto rowNamed = [&state](const QString& name) -> std::optional<MediaItem> {
    for (const MediaItem& c : state.view().channels)
      if (c.name == name) return c;
    return std::nullopt;
  };
  const std::optional<MediaItem> alpha = rowNamed(QStringLiteral("Alpha"));
  ASSERT_TRUE(alpha.has_value());
  playing_ = alpha;
  state.refresh();
  EXPECT_EQ(state.view().playingId, alpha->id);

  // The reversed list gives Alpha a different row, and so a different id, while its address stays
  // the same.
  panel.route("/list.m3u",
              testkit::ScriptedResponse::text(200, playlist({QStringLiteral("Gamma"),
                                                             QStringLiteral("Beta"),
                                                             QStringLiteral("Alpha")})));
  runTask(scope_->catalog().forceRefresh());
  ASSERT_TRUE(testkit::spinUntil([&] {
    const std::optional<MediaItem> now = rowNamed(QStringLiteral("Alpha"));
    // The test waits until the reload has reached the view, which shows as Alpha carrying a new
    // id.
    return now && now->id != alpha->id;
  }));
  const std::optional<MediaItem> moved = rowNamed(QStringLiteral("Alpha"));
  // The mark now points at Alpha's new id, matched through the address that plays.
  EXPECT_EQ(state.view().playingId, moved->id);
  ASSERT_TRUE(state.view().hero.has_value());
  EXPECT_EQ(state.view().hero->name, QStringLiteral("Alpha"));
  // The row that took the old id is not marked.
  const std::optional<MediaItem> heir = [&]() -> std::optional<MediaItem> {
    for (const MediaItem& c : state.view().channels)
      if (c.id == alpha->id) return c;
    return std::nullopt;
  }();
  ASSERT_TRUE(heir.has_value());
  // The old id now belongs to another channel, which must not take the mark.
  EXPECT_NE(heir->name, QStringLiteral("Alpha"));

  // Channel up starts from the playing row.
  const QList<MediaItem> shown = state.view().channels;
  qsizetype at = 0;
  while (at < shown.size() && shown[at].name != QStringLiteral("Alpha")) ++at;
  ASSERT_LT(at, shown.size());
  pushed_.clear();
  runTask(state.nudgeTvChannel(1));
  ASSERT_EQ(pushed_.size(), 1);
  // The next channel is the row after Alpha's, wrapping to the first if Alpha is last.
  EXPECT_EQ(pushed_[0].item.name, shown[(at + 1) % shown.size()].name);
}

}  // namespace
