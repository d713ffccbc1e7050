/*
 * Drives HomeHubScreen on top of HistoryFlowTest's storage, scope, router, clock and window. Each
 * test seeds a catalogue and watch history, builds the hub through makeHub, then presses keys,
 * starts playback or publishes new catalogues. It then waits with spinUntil for the hub's continue
 * strip, hero, now line or the router to follow. HubPanel serves an Xtream-style player_api.php on
 * loopback so the order in which catalogues are published, and guide timing, can be observed. The
 * fixture adds a PlayerRoot whose engines are FakeMediaEngine objects, and registers a blank
 * widget for each route the hub can open.
 */
#include <QDBusConnection>
#include <QTest>

#include "storage/app_storage.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "features/history/history_fixture.h"
#include "features/home/home_hub_screen.h"
#include "engine/fake_media_engine.h"
#include "player/player_root.h"
#include "player/playback_controller.h"
#include "player/watch_history.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;
using testkit::spinUntil;

namespace {

// An Xtream panel on loopback: two channels at once, one movie a little later (the hub sees the
// channels published first), and a short guide of two programmes around `guideAt`.
class HubPanel {
 public:
  // A single handler answers every /player_api.php request and chooses its reply by the action
  // query value. The guide bytes are built once here and captured by value, so the handler keeps
  // working after the constructor returns.
  explicit HubPanel(DateTime guideAt) {
    const QByteArray guide = guideJson(guideAt);
    server.route("/player_api.php", [guide](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      // A request with no action is the login call: auth 1 and status Active let the profile go on
      // to load its lists.
      if (action.isEmpty())
        return ScriptedResponse::json(
            R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
      if (action == QLatin1String("get_live_streams"))
        return ScriptedResponse::json(R"([{"stream_id":1,"name":"News One","category_id":"1"},
                                          {"stream_id":2,"name":"Sport Two","category_id":"1"}])");
      // The 600 ms delay on the movie list is what lets the catalogue be published with the
      // channels but without the movie first, and then again in full.
      if (action == QLatin1String("get_vod_streams")) {
        ScriptedResponse later = ScriptedResponse::json(
            R"([{"stream_id":10,"name":"A Film","category_id":"2","container_extension":"mp4"}])");
        later.delayMs = 600;
        return later;
      }
      // Every guide request gets the same two listings, whatever stream it names. Any other action
      // gets an empty list.
      if (action == QLatin1String("get_short_epg")) return ScriptedResponse::json(guide);
      return ScriptedResponse::json("[]");
    });
  }

  // Builds a get_short_epg body with times in seconds since the epoch. For `at` = t, "Now" runs
  // from t−600 to t+1200 and "Next" from t+1200 to t+3000, so advancing the clock by 1201 s puts
  // it one second past Now's end.
  static QByteArray guideJson(DateTime at) {
    const qint64 now = at.millisecondsSinceEpoch() / 1000;
    QByteArray out = R"({"epg_listings":[)";
    const struct {
      const char* title;
      qint64 start;
      qint64 end;
    } slots[] = {{"Now", now - 600, now + 1200}, {"Next", now + 1200, now + 3000}};
    for (const auto& slot : slots) {
      // A comma is only needed before the second listing: before the first, the buffer ends with
      // '[' rather than '}'.
      if (out.endsWith('}')) out += ',';
      // Titles are sent base64-encoded and timestamps as quoted strings, while the tests expect to
      // read the plain "Now" and "Next" on the hub.
      out += R"({"title":")" + QByteArray(slot.title).toBase64() + R"(","start_timestamp":")" +
             QByteArray::number(slot.start) + R"(","stop_timestamp":")" +
             QByteArray::number(slot.end) + R"("})";
    }
    return out + "]}";
  }

  // Its base() is the server address given to the Xtream profile in the tests that use this panel.
  testkit::LoopbackServer server;
};

class HomeHubScreenTest : public HistoryFlowTest {
 protected:
  // Runs after the base fixture has made the scope, so the PlayerRoot can be built on that scope.
  void SetUp() override {
    HistoryFlowTest::SetUp();
    // Every stream url gets a new FakeMediaEngine, which lets a test downcast playback.player()
    // and set its duration and position.
    player_ = std::make_unique<PlayerRoot>(
        *scope_, PlayerRoot::Inputs{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                      return std::make_unique<FakeMediaEngine>();
                                    },
                                    QDBusConnection(QStringLiteral("orvane-no-bus"))});
    // Each of these destinations resolves to an empty QWidget, so navigating from the hub succeeds
    // without building real screens.
    for (const char* path : {"/movies", "/series", "/favorites", "/settings", "/multiview",
                             "/notifications", "/search", "/playlists"})
      router_.addRoute(QLatin1String(path), [](const RouteContext&) { return new QWidget(); });
  }

  // The window goes first: it owns every hub, and each hub holds the player's playback controller,
  // so the hub is destroyed before the controller it uses.
  void TearDown() override {
    window_.reset();
    player_.reset();
    HistoryFlowTest::TearDown();
  }

  // Builds the hub from the scope's controllers and the player's playback controller, and parents
  // it to window_, which deletes it. It sizes the hub to the window and spins the event loop
  // briefly, so the first layout and data have been applied before a test reads the hub.
  HomeHubScreen* makeHub() {
    StateScope& s = *scope_;
    auto* hub = new HomeHubScreen({.l10n = s.l10n(),
                                   .settings = s.appSettings(),
                                   .catalog = s.catalog(),
                                   .history = s.history(),
                                   .favorites = s.favorites(),
                                   .playback = player_->playbackController(),
                                   .extrasLoading = s.catalogExtrasLoading(),
                                   .filters = s.contentFilters(),
                                   .playlists = s.playlists(),
                                   .storage = storage_,
                                   .unread = s.inboxUnread(),
                                   .repository = s.sharedRepository(),
                                   .alerts = s.playlistAlerts(),
                                   .alertDismissed = s.playlistAlertDismissed(),
                                   .alertFingerprint = s.playlistAlertFingerprint(),
                                   .resume = resumeDeps(),
                                   .clock = clock_},
                                  window_.get());
    hub->resize(window_->size());
    hub->show();
    testkit::spin(5);
    return hub;
  }

  // Built in SetUp. Gives each hub its playback controller and watch history.
  std::unique_ptr<PlayerRoot> player_;
};

// vod_gone has no match in the catalogue, so only vod_1 reaches the strip. Removing vod_1, either
// by its button or by Delete, empties the strip and collapses its height, and the undo restores
// it.
TEST_F(HomeHubScreenTest, StripShowsMatchedEntriesAndRemoveOffersUndo) {
  MediaItem movie = mediaItem(QStringLiteral("vod_1"), ContentType::vod);
  movie.cover = QStringLiteral("http://127.0.0.1:9/cover.png");
  useCatalog({mediaItem(QStringLiteral("live_1"), ContentType::live)}, {movie});
  saveAll({entry(QStringLiteral("vod_1"), ContentType::vod, 1, 120'000, 600'000),
           entry(QStringLiteral("vod_gone"), ContentType::vod, 2)});
  HomeHubScreen* hub = makeHub();
  ASSERT_EQ(hub->continueList().size(), 1);
  EXPECT_EQ(hub->continueList()[0].id, QStringLiteral("vod_1"));
  ASSERT_EQ(hub->continueTiles().size(), 1);
  EXPECT_GT(hub->areaLayout().stripHeight, 0);
  // No control takes the focus when the hub opens.
  EXPECT_FALSE(hub->isAncestorOf(QApplication::focusWidget()));

  // The stored vod_1 entry is kept so the test can check that undo restores the same updatedAt
  // rather than saving it again with a new time.
  const WatchProgress stored = history().state()[1];
  ASSERT_EQ(stored.id, QStringLiteral("vod_1"));
  // Return on the first remove button removes vod_1 and raises a notice in the window whose action
  // tile is the undo.
  QTest::keyClick(hub->removeButtons()[0], Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return TransientNotice::current(window_.get()) != nullptr; }));
  TransientNotice* notice = TransientNotice::current(window_.get());
  EXPECT_EQ(notice->text(), QStringLiteral("removed_from_continue"));
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().isEmpty(); }));
  EXPECT_EQ(hub->areaLayout().stripHeight, 0);
  ASSERT_NE(notice->actionTile(), nullptr);
  // After the undo, vod_1 is back after vod_gone, in the position it held before.
  QTest::keyClick(notice->actionTile(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 1; }));
  EXPECT_EQ(historyIds(), (QStringList{QStringLiteral("vod_gone"), QStringLiteral("vod_1")}));
  EXPECT_EQ(history().state()[1].updatedAt, stored.updatedAt);

  // Delete on the tile is the keyboard's way to its remove button. The undo takes the keys with
  // its ring; Escape closes it and the keys go to the control nearest the tile's place.
  window_->activateWindow();
  // Focus and focus rings only take effect once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  hub->continueTiles()[0]->setFocus(Qt::TabFocusReason);
  QTest::keyClick(hub->continueTiles()[0], Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().isEmpty(); }));
  // Delete on the focused tile removes the entry just as the remove button did, and only vod_gone
  // is left.
  EXPECT_EQ(historyIds(), QStringList{QStringLiteral("vod_gone")});
  notice = TransientNotice::current(window_.get());
  ASSERT_NE(notice, nullptr);
  // The notice's undo tile now draws the window's only focus ring.
  EXPECT_TRUE(showsOneFocusRing(window_.get(), notice->actionTile()));
  QTest::keyClick(notice->actionTile(), Qt::Key_Escape);
  EXPECT_EQ(TransientNotice::current(window_.get()), nullptr);
  // Escape closes the notice, and focus goes back into the hub rather than being lost.
  EXPECT_TRUE(hub->isAncestorOf(QApplication::focusWidget()));
  testkit::spin(10);
  // After further spinning there is exactly one ring, on whichever hub control received the focus.
  EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));
}

TEST_F(HomeHubScreenTest, ResumeFromTheStripOpensThePlayerAtTheSavedPosition) {
  // Watched under the profile whose catalogue it is (an entry without one resumes only where its
  // address is).
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  useCatalog({}, {mediaItem(QStringLiteral("vod_1"), ContentType::vod)});
  // The fourth argument of entry is the saved position: its 30 000 ms comes back below as
  // startPositionMs when the tile is activated.
  saveAll({entry(QStringLiteral("vod_1"), ContentType::vod, 1, 30'000, 600'000)});
  HomeHubScreen* hub = makeHub();
  ASSERT_EQ(hub->continueTiles().size(), 1);
  QTest::keyClick(hub->continueTiles()[0], Qt::Key_Return);
  // playerArgs_ is filled when the hub asks for the player route. This test waits for it because
  // the resume runs asynchronously.
  ASSERT_TRUE(spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_EQ(playerArgs_->startPositionMs, 30'000);
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("vod_1"));
}

// With a history entry and no playback, the hero is the last watched channel. Once another channel
// is playing, it becomes the hero, and opening live starts that channel with the catalogue as its
// zap list.
TEST_F(HomeHubScreenTest, PlayingChannelIsTheHeroAndItsButtonPlaysWithTheZapList) {
  const QList<MediaItem> live = {mediaItem(QStringLiteral("live_1"), ContentType::live),
                                 mediaItem(QStringLiteral("live_2"), ContentType::live)};
  useCatalog(live);
  saveAll({entry(QStringLiteral("live_1"), ContentType::live, 1)});
  HomeHubScreen* hub = makeHub();
  ASSERT_TRUE(hub->hero().has_value());
  EXPECT_EQ(hub->hero()->id, QStringLiteral("live_1"));
  // No guide is loaded here, so the now line falls back to the channel's name.
  EXPECT_EQ(hub->nowLine(), live[0].name);

  PlayerArgs playing;
  playing.item = live[1];
  // Acquiring live_2 moves the hero to it, even though live_2 has no history entry.
  player_->playbackController().acquire(playing);
  ASSERT_TRUE(spinUntil([&] { return hub->hero() && hub->hero()->id == QStringLiteral("live_2"); }));

  // openLive is awaited with the long wait. The zap list is both catalogue channels, index 1
  // points at live_2, and a live start carries no position.
  runTask(hub->openLive(), orvane::testkit::kLongWait);
  ASSERT_TRUE(playerArgs_.has_value());
  EXPECT_EQ(playerArgs_->item.id, QStringLiteral("live_2"));
  ASSERT_TRUE(playerArgs_->playlist.has_value());
  EXPECT_EQ(playerArgs_->playlist->size(), 2);
  EXPECT_EQ(playerArgs_->index, 1);
  EXPECT_EQ(playerArgs_->startPositionMs, std::nullopt);
}

// Two M3U profiles on loopback whose rows share their ids: each profile's continue strip holds
// only what was watched under it (also once the other is removed), and each resume plays the
// address of the active profile's own row at its own position.
TEST_F(HomeHubScreenTest, TwoM3uProfilesWithTheSameRowIdsEachContinueAndPlayTheirOwn) {
  testkit::LoopbackServer lists;
  // Each playlist has one News channel and one Movies film whose urls sit under base/tag. The two
  // profiles therefore differ in addresses but produce the same row ids, which the checks on b
  // assert.
  const auto playlist = [&lists](const char* tag, const char* channel,
                                 const char* film) -> QByteArray {
    const QByteArray base = lists.base().toUtf8() + '/' + tag;
    return "#EXTM3U\n#EXTINF:-1 group-title=\"News\"," + QByteArray(channel) + "\n" + base +
           "/news.ts\n#EXTINF:-1 group-title=\"Movies\"," + QByteArray(film) + "\n" + base +
           "/film.mp4\n";
  };
  lists.route("/a.m3u", ScriptedResponse::text(200, playlist("a", "Alpha News", "Alpha Film")));
  lists.route("/b.m3u", ScriptedResponse::text(200, playlist("b", "Beta Sport", "Beta Film")));
  QList<PlaylistProfile> profiles;
  for (const char* id : {"pa", "pb"}) {
    PlaylistProfile p;
    p.id = QLatin1String(id);
    p.name = p.id;
    p.type = PlaylistType::m3uUrl;
    // id[1] is 'a' or 'b', so pa reads /a.m3u and pb reads /b.m3u from the same server.
    p.m3uUrl = lists.base() + QStringLiteral("/%1.m3u").arg(QChar(id[1]));
    profiles.append(p);
  }
  runTask(storage_->profiles().savePlaylists(profiles));
  PlaylistsController& playlists = scope_->playlists();
  CatalogController& catalog = scope_->catalog();
  runTask(playlists.reload());
  // As choosing a profile does: make it active, show its catalogue, refresh it.
  const auto activate = [&](const QString& id) {
    runTask(playlists.setActive(id));
    runTask(catalog.bindPlaylist(id));
    runTask(catalog.forceRefresh());
    return catalog.state().hasValue() ? catalog.state().value() : CatalogSnapshot();
  };
  PlaybackController& playback = player_->playbackController();
  // The session plays the item to `position`, then the viewer closes it.
  const auto watch = [&](const MediaItem& item, qint64 position) {
    PlayerArgs args;
    args.item = item;
    args.title = item.name;
    playback.acquire(args);
    ASSERT_TRUE(spinUntil([&] { return playback.state().args.has_value(); }));
    auto* engine = dynamic_cast<FakeMediaEngine*>(playback.player());
    ASSERT_NE(engine, nullptr);
    if (item.type == ContentType::live) {
      runTask(player_->watchHistory().rememberLive(
          {item, item.name, item.streamUrl, std::nullopt, playback.profileId()}));
    } else {
      engine->setDuration(600'000);
      engine->setPosition(position);
    }
    clock_.advance(std::chrono::seconds(30));
    runTask(playback.stop());
  };

  const CatalogSnapshot a = activate(QStringLiteral("pa"));
  ASSERT_EQ(a.playlistId, QStringLiteral("pa"));
  ASSERT_EQ(a.liveStreams.size(), 1);
  ASSERT_EQ(a.vodStreams.size(), 1);
  // A live watch passes 0 because the live branch never reads the position.
  watch(a.liveStreams[0], 0);
  watch(a.vodStreams[0], 60'000);
  ASSERT_EQ(history().state().size(), 2);

  const CatalogSnapshot b = activate(QStringLiteral("pb"));
  ASSERT_EQ(b.playlistId, QStringLiteral("pb"));
  ASSERT_EQ(b.liveStreams.size(), 1);
  ASSERT_EQ(b.vodStreams.size(), 1);
  ASSERT_EQ(b.liveStreams[0].id, a.liveStreams[0].id);
  ASSERT_EQ(b.vodStreams[0].id, a.vodStreams[0].id);
  HomeHubScreen* hub = makeHub();
  // Under pb, history().state() shows nothing of what was watched under pa, even though the ids
  // are shared. The hero's stream url shows it is pb's own channel.
  EXPECT_TRUE(hub->continueTiles().isEmpty());
  EXPECT_TRUE(history().state().isEmpty());
  ASSERT_TRUE(hub->hero().has_value());
  EXPECT_EQ(hub->hero()->streamUrl, b.liveStreams[0].streamUrl);

  watch(b.vodStreams[0], 90'000);
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 1; }));
  QTest::keyClick(hub->continueTiles()[0], Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return playerArgs_.has_value(); }));
  // Both the resolved url and the item's url are pb's film, and the position is the 90 000 ms
  // saved under pb.
  EXPECT_EQ(playerArgs_->streamUrl, b.vodStreams[0].streamUrl.text());
  EXPECT_EQ(playerArgs_->item.streamUrl, b.vodStreams[0].streamUrl);
  EXPECT_EQ(playerArgs_->startPositionMs, 90'000);

  // Back in A: its own two entries, B's film not among them, and its film resumes at 60 s from
  // its own address.
  playerArgs_.reset();
  router_.go(QStringLiteral("/start"));
  activate(QStringLiteral("pa"));
  // Back under pa, the strip has pa's channel and film. The first tile is the film, the most
  // recently watched under pa.
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 2; }));
  for (const WatchProgress& e : history().state()) EXPECT_EQ(e.playlistId, QStringLiteral("pa"));
  QTest::keyClick(hub->continueTiles()[0], Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_EQ(playerArgs_->streamUrl, a.vodStreams[0].streamUrl.text());
  EXPECT_EQ(playerArgs_->startPositionMs, 60'000);

  // A removed while B is active: B's strip never offers A's entries.
  activate(QStringLiteral("pb"));
  // Removing pa while pb is active leaves a single history entry, pb's film at pb's address.
  runTask(playlists.remove(QStringLiteral("pa")));
  ASSERT_TRUE(spinUntil([&] { return hub->continueTiles().size() == 1; }));
  ASSERT_EQ(history().state().size(), 1);
  EXPECT_EQ(history().state()[0].playlistId, QStringLiteral("pb"));
  EXPECT_EQ(history().state()[0].streamUrl, b.vodStreams[0].streamUrl.text());
}

TEST_F(HomeHubScreenTest, TheProfileNameComesWithoutItsDirectionControls) {
  PlaylistProfile named = xtreamProfile(QStringLiteral("p1"), QStringLiteral("http://127.0.0.1:9"));
  // A right-to-left override, as a phone could send it.
  named.name = QStringLiteral("Den\u202Exod\u202C");
  runTask(storage_->profiles().savePlaylists({named}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  runTask(scope_->playlists().reload());
  HomeHubScreen* hub = makeHub();
  EXPECT_TRUE(spinUntil([&] { return hub->playlistName() == QStringLiteral("Denxod"); }))
      << hub->playlistName().toStdString();
}

// The arrows between the header and the doors, and what shows focus meanwhile, at both sizes:
// one ring only (the live door's frame is no ring), and the doors are never skipped.
TEST_F(HomeHubScreenTest, TheArrowsStepFromTheHeaderToTheDoorsBelowIt) {
  // The same checks run at 1280×720 and 1920×1080. A new hub is built for each size, and the
  // previous one is deleted at the end of the pass.
  useCatalog({mediaItem(QStringLiteral("live_1"), ContentType::live)},
             {mediaItem(QStringLiteral("vod_1"), ContentType::vod)});
  saveAll({entry(QStringLiteral("vod_1"), ContentType::vod, 1, 120'000, 600'000)});
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    HomeHubScreen* hub = makeHub();
    ASSERT_EQ(hub->continueTiles().size(), 1);
    const auto press = [](Qt::Key key) {
      QTest::keyClick(QApplication::focusWidget(), key);
      return QApplication::focusWidget();
    };
    hub->headerButton(1)->tile()->setFocus(Qt::TabFocusReason);  // the bell
    EXPECT_EQ(press(Qt::Key_Down), hub->doorTile(2));             // series, right under it
    EXPECT_TRUE(showsOneFocusRing(window_.get(), hub->doorTile(2)));
    EXPECT_EQ(press(Qt::Key_Up), hub->headerButton(1)->tile());
    hub->headerButton(0)->tile()->setFocus(Qt::TabFocusReason);  // back
    EXPECT_EQ(press(Qt::Key_Down), hub->doorTile(0));
    // Down from the first door goes to the first action tile and then to the strip's only tile,
    // and each stop draws a single ring.
    EXPECT_EQ(press(Qt::Key_Down), hub->actionTile(0));
    EXPECT_TRUE(showsOneFocusRing(window_.get(), hub->actionTile(0)));
    EXPECT_EQ(press(Qt::Key_Down), hub->continueTiles()[0]);
    EXPECT_TRUE(showsOneFocusRing(window_.get(), hub->continueTiles()[0]));
    // The strip scrolls sideways only: the ring fits its height.
    const QRectF ring = orvane::testing::drawnRect(hub->continueTiles()[0]);
    QWidget* viewport = hub->continueTiles()[0];
    while (viewport && !qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()))
      viewport = viewport->parentWidget();
    ASSERT_NE(viewport, nullptr);
    const QRectF strip = focus::windowRect(viewport);
    EXPECT_GE(ring.top(), strip.top() - 0.5);
    EXPECT_LE(ring.bottom(), strip.bottom() + 0.5);
    delete hub;
  }
}

// Each continue tile's remove button is a key stop: Up or Left from the tile, Down or Right back,
// Left on to the tile before; its face lies inside its ring at every tile size the strip takes.
TEST_F(HomeHubScreenTest, EachContinueTilesRemoveButtonIsReachedByKeys) {
  // Three films give three tiles, each with its own remove button. The same key steps are checked
  // at three window sizes, so tiles of different widths are covered.
  useCatalog({mediaItem(QStringLiteral("live_1"), ContentType::live)},
             {mediaItem(QStringLiteral("vod_1"), ContentType::vod),
              mediaItem(QStringLiteral("vod_2"), ContentType::vod),
              mediaItem(QStringLiteral("vod_3"), ContentType::vod)});
  saveAll({entry(QStringLiteral("vod_1"), ContentType::vod, 1, 120'000, 600'000),
           entry(QStringLiteral("vod_2"), ContentType::vod, 2, 120'000, 600'000),
           entry(QStringLiteral("vod_3"), ContentType::vod, 3, 120'000, 600'000)});
  for (const QSize size : {QSize(640, 480), QSize(1024, 600), QSize(1280, 720)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    HomeHubScreen* hub = makeHub();
    const QList<FocusableTile*> tiles = hub->continueTiles();
    const QList<FocusableTile*> removes = hub->removeButtons();
    ASSERT_EQ(tiles.size(), 3);
    // Focuses `from` before each key, so every step starts from a known widget, whatever the
    // previous step left focused.
    const auto press = [](QWidget* from, Qt::Key key) {
      from->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(from, key);
      testkit::spin(5);
      return QApplication::focusWidget();
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(press(tiles[i], Qt::Key_Up), removes[i]);
      // The ring is waited for rather than read at once. message() explains why showsOneFocusRing
      // failed.
      EXPECT_TRUE(spinUntil([&] { return bool(showsOneFocusRing(window_.get(), removes[i])); }))
          << showsOneFocusRing(window_.get(), removes[i]).message();
      EXPECT_EQ(press(tiles[i], Qt::Key_Left), removes[i]);
      EXPECT_EQ(press(removes[i], Qt::Key_Down), tiles[i]);
      EXPECT_EQ(press(removes[i], Qt::Key_Right), tiles[i]);
      // Left from the first button has no tile before it, so it is checked only from the second
      // tile on.
      if (i > 0) EXPECT_EQ(press(removes[i], Qt::Key_Left), tiles[i - 1]);
      // Up from the button leaves the strip for the row above it.
      EXPECT_LE(focus::windowRect(press(removes[i], Qt::Key_Up)).bottom(),
                focus::windowRect(tiles[i]).top());
    }
    delete hub;
  }
}

TEST_F(HomeHubScreenTest, FooterNavigationAndErrorView) {
  PlaylistProfile first = xtreamProfile(QStringLiteral("p1"), QStringLiteral("http://127.0.0.1:9"));
  // panelUnlimited makes the expiry line the lifetime text instead of a date.
  first.panelUnlimited = true;
  runTask(storage_->profiles().savePlaylists(
      {first, xtreamProfile(QStringLiteral("p2"), QStringLiteral("http://127.0.0.1:9"))}));
  // "missing" matches neither stored profile.
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("missing")));
  runTask(scope_->playlists().reload());
  HomeHubScreen* hub = makeHub();
  // The stored active id is not in the list: the first profile's name and expiry.
  ASSERT_TRUE(spinUntil([&] { return hub->playlistName() == first.name; }));
  EXPECT_EQ(hub->expiryLine(), QStringLiteral("hub_lifetime"));
  EXPECT_FALSE(hub->hero().has_value());
  // No catalogue is loaded, so there is no hero and the now line shows the generic live title.
  EXPECT_EQ(hub->nowLine(), QStringLiteral("hub_live_title"));

  // Opening a door leaves one entry on the stack, while the action, header and see-all tiles push
  // on top of /start, leaving two.
  struct Case {
    FocusableTile* tile;
    QString location;
    int depth;  // entries on the stack afterwards
  } cases[] = {
      {hub->doorTile(1), QStringLiteral("/movies"), 1},
      {hub->actionTile(1), QStringLiteral("/multiview"), 2},
      {hub->headerButton(1)->tile(), QStringLiteral("/notifications"), 2},
      {hub->seeAllTile(), QStringLiteral("/history"), 2},
  };
  for (const Case& c : cases) {
    // Going to /start before each case resets the stack, so every depth is counted from the same
    // starting point.
    router_.go(QStringLiteral("/start"));
    QTest::keyClick(c.tile, Qt::Key_Return);
    EXPECT_EQ(router_.currentLocation(), c.location);
    EXPECT_EQ(router_.stackLocations().size(), c.depth) << c.location.toStdString();
  }
}

}  // namespace

namespace {

// The panel publishes the catalogue twice, first channels only and then with the delayed movie.
// The hub recomputes the strip and the hero on each publication.
TEST_F(HomeHubScreenTest, TheStripAndTheHeroFollowEveryCataloguePublished) {
  HubPanel panel(clock_.now());
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("p1"), panel.server.base())}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  // vod_10 matches the panel's stream_id 10, so it can only appear once the delayed movie list has
  // arrived.
  saveAll({entry(QStringLiteral("vod_10"), ContentType::vod, 1)});
  HomeHubScreen* hub = makeHub();
  scope_->catalog().start();

  // The channels come first: the hero is there, the movie watched not yet.
  ASSERT_TRUE(spinUntil([&] { return hub->hero().has_value(); }));
  EXPECT_TRUE(hub->continueList().isEmpty());
  // Then the movies of the same profile: the movie joins the strip.
  ASSERT_TRUE(spinUntil([&] { return hub->continueList().size() == 1; }));
  EXPECT_EQ(hub->continueList()[0].id, QStringLiteral("vod_10"));

  // Another profile without that movie: the strip and the hero follow its catalogue.
  useCatalog({mediaItem(QStringLiteral("live_7"), ContentType::live)});
  ASSERT_TRUE(spinUntil([&] { return hub->continueList().isEmpty(); }));
  ASSERT_TRUE(hub->hero().has_value());
  EXPECT_EQ(hub->hero()->id, QStringLiteral("live_7"));
}

TEST_F(HomeHubScreenTest, TheHeroProgrammeShowsUntilItEndsAndNotUnderAnotherProfile) {
  HubPanel panel(clock_.now());
  runTask(storage_->profiles().savePlaylists(
      {xtreamProfile(QStringLiteral("p"), panel.server.base()),
       xtreamProfile(QStringLiteral("q"), QStringLiteral("http://127.0.0.1:9"))}));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
  MediaItem channel = mediaItem(QStringLiteral("live_5"), ContentType::live);
  // Sets the channel's stream id. The panel answers every guide request with the same two
  // listings.
  channel.streamId = QStringLiteral("5");
  useCatalog({channel});
  HomeHubScreen* hub = makeHub();
  ASSERT_TRUE(spinUntil([&] { return hub->nowLine() == QStringLiteral("Now"); }));

  // Its end passes: the next programme is asked for and shown.
  clock_.advance(std::chrono::seconds(1201));
  ASSERT_TRUE(spinUntil([&] { return hub->nowLine() == QStringLiteral("Next"); }));

  // Another profile with a channel of the same id: its programme is its own (none here).
  CatalogSnapshot other;
  other.liveStreams = {channel};
  other.fetchedAt = DateTime::now();
  other.playlistId = QStringLiteral("q");
  runTask(storage_->catalogCache().saveCatalog(other));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("q")));
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("q")));
  ASSERT_TRUE(spinUntil([&] { return hub->nowLine() == channel.name; }));
  // Spins some more to check that the line stays on the channel's name and does not turn back to
  // p's programme.
  testkit::spin(50);
  EXPECT_EQ(hub->nowLine(), channel.name);
}

}  // namespace
