/*
 * Tests for the inbox providers. InboxAckController stores read ids and dismissed resume
 * reminders. InboxItemsProvider builds the inbox list from history, playlist alerts, the remote
 * app config, the locale and translations. InboxUnreadProvider counts the unread items in that
 * list. SetUp builds the chain in order, each object from ones built before it, and TearDown
 * releases it in reverse. The alert and app-config endpoints are answered by a loopback server.
 */
#include "state/notifications/inbox_items_provider.h"

#include <QSignalSpy>

#include "backend/backend_api.h"
#include "catalog/playlist_fingerprint.h"
#include "storage/settings_store.h"
#include "state/notifications/inbox_ack_controller.h"
#include "state/notifications/remote_app_config_provider.h"
#include "state/playlist_alerts/active_playlist_provider.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/playlist_alerts/playlist_alert_fp_provider.h"
#include "loopback_server.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

// Returns "update:0" to "update:N-1", in order.
QStringList numberedIds(int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) ids << QStringLiteral("update:%1").arg(i);
  return ids;
}

QStringList idsOf(const QList<InboxItem>& items) {
  QStringList ids;
  for (const InboxItem& item : items) ids << item.id;
  return ids;
}

class InboxProvidersTest : public ScopeTest {
 protected:
  // Translations are loaded before makeScope, which takes them. Playlists are reloaded before
  // ActivePlaylistProvider reads them, and each later provider is built from the ones before it.
  void SetUp() override {
    ScopeTest::SetUp();
    translations = runTask(loadI18nMaps());
    StateScope& scope = makeScope(translations);
    history = &scope.history();
    PlaylistsController& playlists = scope.playlists();
    runTask(playlists.reload());
    active = std::make_unique<ActivePlaylistProvider>(playlists, storage_);
    fingerprint = std::make_unique<PlaylistAlertFpProvider>(*active);
    alerts = std::make_unique<PlaylistAlertController>(&api, *fingerprint, clock_);
    ack = std::make_unique<InboxAckController>(storage_);
    remoteConfig = std::make_unique<RemoteAppConfigProvider>(&api);
    // appBuild 120 is the build that the remote config's latest build is compared with; the
    // changelog is left empty.
    items = std::make_unique<InboxItemsProvider>(InboxItemsProvider::Inputs{
        .ack = *ack,
        .history = *history,
        .alerts = *alerts,
        .remoteConfig = *remoteConfig,
        .locale = scope.locale(),
        .translations = translations,
        .hideAdult = scope.hideAdult(),
        .lockAdult = scope.lockAdult(),
        .lockedCategories = scope.lockedCategories(),
        .catalog = scope.catalog(),
        .changelog = {},
        .appBuild = 120,
    });
    unread = std::make_unique<InboxUnreadProvider>(*items);
  }
  // Each object is released before the ones it was built from, and all before ScopeTest tears down
  // the storage they use.
  void TearDown() override {
    unread.reset();
    items.reset();
    remoteConfig.reset();
    ack.reset();
    alerts.reset();
    fingerprint.reset();
    active.reset();
    ScopeTest::TearDown();
  }

  // An unfinished film: 10 minutes into an hour gives a resume item, with updatedAt taken from the
  // fixture clock.
  WatchProgress unfinished(const QString& id, qint64 positionMs) {
    WatchProgress p;
    p.id = id;
    p.type = ContentType::vod;
    p.title = QStringLiteral("Film ") + id;
    p.positionMs = positionMs;
    p.durationMs = 3'600'000;
    p.updatedAt = clock_.now();
    return p;
  }

  // Waits on the list's signal (a generous bound each) until `done` holds.
  bool waitUntil(const std::function<bool()>& done) {
    QSignalSpy changed(items.get(), &InboxItemsProvider::itemsChanged);
    while (!done()) {
      if (!changed.wait(orvane::testkit::kLongWaitMs)) return done();
    }
    return true;
  }

  LoopbackServer server;
  // Both backend endpoints point at the loopback server, so every request is answered by the
  // routes a test sets.
  BackendApi api{BackendConfig{server.base(), server.base()}};
  I18nMaps translations;
  HistoryController* history = nullptr;
  std::unique_ptr<ActivePlaylistProvider> active;
  std::unique_ptr<PlaylistAlertFpProvider> fingerprint;
  std::unique_ptr<PlaylistAlertController> alerts;
  std::unique_ptr<InboxAckController> ack;
  std::unique_ptr<RemoteAppConfigProvider> remoteConfig;
  std::unique_ptr<InboxItemsProvider> items;
  std::unique_ptr<InboxUnreadProvider> unread;
};

// All 300 read ids are kept in memory, but only the newest 250 are stored: after a restart,
// mid(50) leaves update:50 to update:299.
TEST_F(InboxProvidersTest, StoredReadIdsKeepTheLast250AcrossARestart) {
  QSignalSpy changed(ack.get(), &InboxAckController::ackChanged);
  runTask(ack->markRead(numberedIds(300)));
  EXPECT_EQ(ack->state().readIds().size(), 300);  // this run remembers them all
  // Both ids are already read, so the set does not change and no second ackChanged is sent.
  runTask(ack->markRead({QStringLiteral("update:7"), QStringLiteral("update:299")}));
  EXPECT_EQ(changed.count(), 1);  // nothing new, nothing announced

  // The controllers that use storage_ are released before restart replaces it.
  unread.reset();
  items.reset();
  ack.reset();
  restart();
  InboxAckController again(storage_);
  EXPECT_EQ(again.state().readIds(), numberedIds(300).mid(50));
}

// The remote config names build 125, newer than appBuild 120, which adds a store item.
TEST_F(InboxProvidersTest, UnreadCountFollowsTheSourcesAndDropsToZeroOnceAllAreRead) {
  server.route(
      "/license/app-config",
      ScriptedResponse::json(R"({"latestAndroidBuild":"125","playStoreUrl":"https://s.example"})"));
  runTask(history->save(unfinished(QStringLiteral("vod_1"), 600'000)));
  runTask(history->save(unfinished(QStringLiteral("vod_2"), 60'000)));
  // Before the config is loaded, only the two resume reminders count.
  EXPECT_EQ(unread->state(), 2);

  QSignalSpy unreadChanged(unread.get(), &InboxUnreadProvider::unreadChanged);
  runTask(remoteConfig->load());
  // The store item comes first; vod_2, saved second, comes before vod_1.
  EXPECT_EQ(idsOf(items->state()), (QStringList{"store:125", "resume:vod_2", "resume:vod_1"}));
  EXPECT_EQ(unread->state(), 3);

  runTask(ack->markRead(idsOf(items->state())));
  EXPECT_EQ(unread->state(), 0);
  // Two changes: from 2 to 3 when the config landed, then from 3 to 0.
  EXPECT_EQ(unreadChanged.count(), 2);
  // The settings store holds the read ids in the list's order.
  EXPECT_EQ(storage_->settings().getInboxReadIds(), idsOf(items->state()));
}

// Dismissing stores the item id with the updatedAt, in milliseconds, of the save it dismissed.
TEST_F(InboxProvidersTest, ADismissedReminderReturnsOnceWatchedAgain) {
  const WatchProgress first = unfinished(QStringLiteral("vod_1"), 600'000);
  runTask(history->save(first));
  runTask(ack->markRead({QStringLiteral("resume:vod_1")}));
  runTask(ack->dismissResume(first.id, first.updatedAt));
  EXPECT_TRUE(items->state().isEmpty());
  EXPECT_EQ(storage_->settings().getInboxDismissed(),
            (InboxDismissed{{first.id, first.updatedAt.millisecondsSinceEpoch()}}));

  // Saves within 20 s of the last are not republished; watch a while longer.
  clock_.advance(5min);
  WatchProgress later = unfinished(QStringLiteral("vod_1"), 900'000);
  runTask(history->save(later));
  ASSERT_EQ(idsOf(items->state()), QStringList{"resume:vod_1"});
  // The reminder returns for the newer save, but its id was marked read, so it is not unread.
  EXPECT_FALSE(items->state().first().unread);
}

TEST_F(InboxProvidersTest, CommunityAlertAndLanguageReachTheList) {
  PlaylistProfile profile =
      xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example"));
  // The same fingerprint the alert providers compute, so the route answers their request.
  const QString fp = *playlistAlertFingerprint(profile);
  server.route("/playlist-alerts",
               ScriptedResponse::json(QStringLiteral(R"({"fp":"%1","headline":"down","reporters":4,
                                             "counts":{"down":4}})")
                                          .arg(fp)
                                          .toUtf8()));
  runTask(scope_->playlists().add(profile));
  alerts->start();
  ASSERT_TRUE(waitUntil([&] { return !items->state().isEmpty(); }));

  const InboxItem& alert = items->state().first();
  EXPECT_EQ(alert.id, QStringLiteral("playlist:") + fp + QStringLiteral(":down"));
  // The alert is first rendered in the scope's starting language, "tr" here, with {n} replaced by
  // the reporter count.
  const L10n turkish = L10n::forLanguage(translations, QStringLiteral("tr"));
  EXPECT_EQ(alert.title, turkish.t(QStringLiteral("notif_playlist_title")));
  EXPECT_EQ(alert.body, turkish.t(QStringLiteral("notif_playlist_down"))
                            .replace(QStringLiteral("{n}"), QStringLiteral("4")));

  // Changing the locale re-renders the existing item, with no new fetch.
  runTask(scope_->locale().setLocale(QStringLiteral("en")));
  const L10n english = L10n::forLanguage(translations, QStringLiteral("en"));
  EXPECT_EQ(items->state().first().title, english.t(QStringLiteral("notif_playlist_title")));
  // Checks that the two languages differ, so the title check above cannot pass by chance.
  EXPECT_NE(english.t(QStringLiteral("notif_playlist_title")),
            turkish.t(QStringLiteral("notif_playlist_title")));
}

}  // namespace
