#include <QDBusConnection>
#include <QTest>

#include <functional>

#include "engine/fake_media_engine.h"
#include "features/favorites/favorites_screen.h"
#include "features/history/history_fixture.h"
#include "features/history/history_screen.h"
#include "features/home/home_hub_screen.h"
#include "features/navigation/pin_dialog_script.h"
#include "features/watchlist/watchlist_screen.h"
#include "player/player_root.h"
#include "state/favorites_controller.h"
#include "state/flag_provider.h"
#include "state/watchlist_controller.h"
#include "storage/profile_store.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::RecordedRequest;
using testkit::ScriptedResponse;
using testkit::spinUntil;

namespace {

// An Xtream panel on loopback whose channel and film lists a test replaces between refreshes.
class ListsPanel {
 public:
  ListsPanel() { set(kLive, kFilms); }
  void set(QByteArray live, QByteArray films) {
    server.route("/player_api.php", [live, films](const RecordedRequest& r) {
      const QString action = r.queryValue(QStringLiteral("action"));
      if (action.isEmpty())
        return ScriptedResponse::json(
            R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})");
      if (action == QLatin1String("get_live_streams")) return ScriptedResponse::json(live);
      if (action == QLatin1String("get_vod_streams")) return ScriptedResponse::json(films);
      return ScriptedResponse::json("[]");
    });
  }

  static constexpr const char* kLive = R"([{"stream_id":1,"name":"Channel 0","category_id":"1"},
                                           {"stream_id":2,"name":"Channel 1","category_id":"1"}])";
  static constexpr const char* kFilms =
      R"([{"stream_id":10,"name":"Film A","category_id":"2","container_extension":"mp4"},
          {"stream_id":11,"name":"Film B","category_id":"2","container_extension":"mkv"}])";
  testkit::LoopbackServer server;
};

// What a way into the player opened: the arguments the player route got, or the item a details
// route got (whose play button opens that item).
struct Opened {
  std::optional<PlayerArgs> player;
  std::optional<MediaItem> details;
  bool any() const { return player || details; }
};

// Every way into the player over the app's real state: a panel's profile on loopback, history,
// favourites and watchlist saved as the app saves them, and a router whose player and details
// routes record what they were opened with.
class PlayerEntryWaysTest : public HistoryFlowTest {
 protected:
  void SetUp() override {
    HistoryFlowTest::SetUp();
    player_ = std::make_unique<PlayerRoot>(
        *scope_, PlayerRoot::Inputs{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                      return std::make_unique<FakeMediaEngine>();
                                    },
                                    QDBusConnection(QStringLiteral("orvane-no-bus"))});
    for (const char* path : {"/movies", "/series", "/favorites", "/settings", "/multiview",
                             "/notifications", "/search", "/playlists"})
      router_.addRoute(QLatin1String(path), [](const RouteContext&) { return new QWidget(); });
    for (const char* path : {"/movies/:id", "/series/:id"})
      router_.addRoute(QLatin1String(path), [this](const RouteContext& c) {
        details_ = *c.extraAs<MediaItem>();
        return new QWidget();
      });
    runTask(storage_->profiles().savePlaylists(
        {xtreamProfile(QStringLiteral("x"), panel_.server.base(), QStringLiteral("u"))}));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("x")));
    runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
    scope_->start();
    ASSERT_TRUE(spinUntil([&] { return catalogue().vodStreams.size() == 2; }, testkit::kLongWait));
  }

  void TearDown() override {
    screen_.reset();
    window_.reset();
    player_.reset();
    HistoryFlowTest::TearDown();
  }

  const CatalogSnapshot& catalogue() {
    static const CatalogSnapshot none;
    const CatalogSnapshot* shown = scope_->catalog().state().valueOrNull();
    return shown && shown->playlistId == QStringLiteral("x") ? *shown : none;
  }

  std::optional<MediaItem> itemOf(ContentType kind, const QString& id) {
    for (const MediaItem& item : catalogue().items(kind))
      if (item.id == id) return item;
    return std::nullopt;
  }

  std::optional<MediaItem> itemNamed(ContentType kind, const QString& name) {
    for (const MediaItem& item : catalogue().items(kind))
      if (item.name == name) return item;
    return std::nullopt;
  }

  // The address the repository gives an item now (from the panel's account for a panel's item).
  QString addressOf(MediaItem item) {
    return runTask(scope_->catalogRepository().resolveStreamUrl(std::move(item)));
  }

  // The address the player opens for its arguments: the one they carry, else the item's.
  QString openedAddress(const Opened& opened) {
    if (opened.details) return addressOf(*opened.details);
    MediaItem request = opened.player->item;
    if (opened.player->streamUrl) request.streamUrl = *opened.player->streamUrl;
    return addressOf(request);
  }

  // Each item watched, made a favourite and put on the watchlist, as the player and the pages
  // do: the history keeps the address that played, with the account in it.
  void saveEverything() {
    for (ContentType kind : {ContentType::live, ContentType::vod}) {
      for (const MediaItem& item : catalogue().items(kind)) {
        clock_.advance(std::chrono::seconds(30));
        WatchProgress p;
        p.id = item.id;
        p.type = kind;
        p.title = item.name;
        p.positionMs = kind == ContentType::live ? 0 : 1'200'000;
        p.durationMs = kind == ContentType::live ? 0 : 5'400'000;
        p.updatedAt = clock_.now();
        p.streamUrl = addressOf(item);
        p.streamId = *item.streamId;
        p.categoryId = *item.categoryId;
        p.playlistId = QStringLiteral("x");
        runTask(history().save(p));
        runTask(scope_->favorites().toggle(item));
        runTask(scope_->watchlist().toggle(item));
      }
    }
    ASSERT_EQ(history().state().size(), 4);
  }

  // The panel's new lists, refreshed, and every saved entry placed on the new catalogue.
  void republish(const char* live, const char* films) {
    panel_.set(live, films);
    runTask(scope_->catalog().forceRefresh(), testkit::kLongWait);
    ASSERT_TRUE(spinUntil(
        [&] {
          if (catalogue().liveStreams.isEmpty() || catalogue().vodStreams.isEmpty()) return false;
          for (const WatchProgress& e : history().state())
            if (!itemOf(e.type, e.id)) return false;
          for (const FavoriteEntry& e : scope_->favorites().state())
            if (!itemOf(e.type, e.id)) return false;
          return true;
        },
        testkit::kLongWait));
  }

  // Opens the saved thing first saved as `savedName` by one way, the PIN dialog answered with the
  // right PIN; gives what opened and whether the PIN was asked, none when the way does not offer
  // that thing (an entry that lost its item to a stronger match).
  using Way = std::function<bool(const QString& savedName, ContentType kind)>;
  std::optional<std::pair<Opened, bool>> openBy(const Way& way, const QString& savedName,
                                                ContentType kind) {
    playerArgs_.reset();
    details_.reset();
    router_.go(QStringLiteral("/start"));
    testkit::spin(2);
    PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
    if (!way(savedName, kind)) return std::nullopt;
    spinUntil([&] { return playerArgs_ || details_; }, std::chrono::seconds(3));
    testkit::spin(5);
    return std::pair{Opened{playerArgs_, details_}, !script.titles.isEmpty()};
  }

  void showScreen(QWidget* screen) {
    screen->resize(window_->size());
    screen->show();
    window_->activateWindow();
    testkit::spin(5);
  }

  // The ways: a continue-strip tile, a history row, a favourite, a watchlist entry.
  Way continueStrip() {
    return [this](const QString& savedName, ContentType) {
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
      screen_.reset(hub);
      showScreen(hub);
      const QList<WatchProgress>& list = hub->continueList();
      for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].title != savedName) continue;
        QTest::keyClick(hub->continueTiles()[i], Qt::Key_Return);
        return true;
      }
      return false;
    };
  }

  Way historyRow() {
    return [this](const QString& savedName, ContentType) {
      auto* screen = new HistoryScreen({history(), scope_->l10n(), resumeDeps()}, window_.get());
      screen_.reset(screen);
      showScreen(screen);
      const QList<WatchProgress>& list = screen->entries();
      for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].title != savedName) continue;
        screen->list()->setFocus();
        screen->list()->setCurrentRow(int(i));
        QTest::keyClick(screen->list(), Qt::Key_Return);
        return true;
      }
      return false;
    };
  }

  // A favourite or a watchlist entry is shown as its catalogue item: the one saved under that
  // name is the item its entry now names.
  static bool tapSaved(CatalogView* live, CatalogView* films, const SavedItems& shown,
                       const QString& id, ContentType kind) {
    CatalogView* view = kind == ContentType::live ? live : films;
    const QList<MediaItem>& items = kind == ContentType::live ? shown.live : shown.movies;
    for (qsizetype i = 0; i < items.size(); ++i) {
      if (items[i].id != id) continue;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                        view->cellRect(int(i)).center().toPoint());
      return true;
    }
    return false;
  }

  QString favouriteIdSavedAs(const QString& savedName) {
    for (const FavoriteEntry& e : scope_->favorites().state())
      if (e.name == savedName) return e.id;
    return {};
  }

  Way favourite() {
    return [this](const QString& savedName, ContentType kind) {
      StateScope& s = *scope_;
      auto* screen = new FavoritesScreen(FavoritesScreen::Inputs{
          s.favorites(), s.catalog(), s.history(), s.l10n(), s.appSettings(), s.contentFilters(),
          storage_, *gate_, router_, nullptr});
      screen->setParent(window_.get());
      screen_.reset(screen);
      showScreen(screen);
      return tapSaved(screen->liveList(), screen->movieRail(), screen->page().shown,
                      favouriteIdSavedAs(savedName), kind);
    };
  }

  Way watchlistEntry() {
    return [this](const QString& savedName, ContentType kind) {
      StateScope& s = *scope_;
      auto* screen = new WatchlistScreen(WatchlistScreen::Inputs{
          s.watchlist(), s.catalog(), s.l10n(), s.contentFilters(), storage_, *gate_, router_});
      screen->setParent(window_.get());
      screen_.reset(screen);
      showScreen(screen);
      QString id;
      for (const FavoriteEntry& e : s.watchlist().state())
        if (e.name == savedName) id = e.id;
      return tapSaved(screen->liveList(), screen->movieRail(), screen->items(), id, kind);
    };
  }

  std::unique_ptr<PlayerRoot> player_;
  std::unique_ptr<QWidget> screen_;
  std::optional<MediaItem> details_;
  ListsPanel panel_;
};

// The panel swaps the names of its two channels and of its two films (their ids stay), or gives
// every item a new number (then Channel 0 takes the number Channel 1 had). Then the channel now
// called "Channel 0" is locked. Whatever saved thing a way opens, what plays is the current address
// of the very item the gate checked, and the locked stream never opens without the PIN.
TEST_F(PlayerEntryWaysTest, EveryWayPlaysTheCurrentAddressOfTheItemTheGateChecked) {
  saveEverything();
  const struct Change {
    const char* name;
    const char* live;
    const char* films;
  } changes[] = {
      {"names swapped",
       R"([{"stream_id":1,"name":"Channel 1","category_id":"1"},
           {"stream_id":2,"name":"Channel 0","category_id":"1"}])",
       R"([{"stream_id":10,"name":"Film B","category_id":"2","container_extension":"mp4"},
           {"stream_id":11,"name":"Film A","category_id":"2","container_extension":"mkv"}])"},
      {"renumbered",
       R"([{"stream_id":5,"name":"Channel 0","category_id":"1"},
           {"stream_id":6,"name":"Channel 1","category_id":"1"}])",
       R"([{"stream_id":30,"name":"Film A","category_id":"2","container_extension":"mp4"},
           {"stream_id":31,"name":"Film B","category_id":"2","container_extension":"mkv"}])"},
      {"renumbered onto each other's numbers",
       R"([{"stream_id":6,"name":"Channel 0","category_id":"1"},
           {"stream_id":7,"name":"Channel 1","category_id":"1"}])",
       R"([{"stream_id":20,"name":"Film A","category_id":"2","container_extension":"mp4"},
           {"stream_id":21,"name":"Film B","category_id":"2","container_extension":"mkv"}])"},
  };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"continue strip", continueStrip()},
              {"history", historyRow()},
              {"favourite", favourite()},
              {"watchlist", watchlistEntry()}};
  const struct {
    const char* name;
    ContentType kind;
  } saved[] = {{"Channel 0", ContentType::live},
               {"Channel 1", ContentType::live},
               {"Film A", ContentType::vod},
               {"Film B", ContentType::vod}};

  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    republish(change.live, change.films);
    const std::optional<MediaItem> locked =
        itemNamed(ContentType::live, QStringLiteral("Channel 0"));
    ASSERT_TRUE(locked);
    runTask(scope_->lockedChannels().setIds({locked->id}));
    const QString lockedAddress = addressOf(*locked);
    int lockedOpened = 0;
    for (const auto& way : ways) {
      int offered = 0;
      for (const auto& thing : saved) {
        SCOPED_TRACE(std::string(way.name) + " of " + thing.name);
        const auto tried = openBy(way.way, QLatin1String(thing.name), thing.kind);
        if (!tried) continue;
        ++offered;
        const auto& [opened, askedPin] = *tried;
        ASSERT_TRUE(opened.any());
        const MediaItem checked = opened.details ? *opened.details : opened.player->item;
        const std::optional<MediaItem> now = itemOf(thing.kind, checked.id);
        ASSERT_TRUE(now) << "the gate checked an item the catalogue does not list: "
                         << checked.id.toStdString();
        const QString address = openedAddress(opened);
        EXPECT_EQ(address.toStdString(), addressOf(*now).toStdString());
        EXPECT_TRUE(address != lockedAddress || askedPin)
            << "the locked stream opened without the PIN";
        EXPECT_EQ(askedPin, now->id == locked->id);
        EXPECT_FALSE(scope_->parentalUnlocked().state());
        if (address == lockedAddress) ++lockedOpened;
      }
      // At most one entry of a kind loses its item to another's stronger match.
      EXPECT_GE(offered, 3) << way.name;
    }
    // Each way reached the locked channel through one of its saved things (after the PIN).
    EXPECT_GE(lockedOpened, int(std::size(ways)));
    runTask(scope_->lockedChannels().setIds({}));
  }
}

}  // namespace
