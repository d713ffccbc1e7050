#include "state/state_scope.h"

#include <QSignalSpy>

#include "scope_fixture.h"
#include "state/catalog_controller.h"
#include "state/connectivity.h"
#include "state/l10n_provider.h"
#include "state/playlists_controller.h"
#include "state/session_ready_provider.h"
#include "state/setting_controllers.h"
#include "storage/profile_store.h"
#include "spy_wait.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

using StateScopeTest = ScopeTest;

TEST_F(StateScopeTest, MakingAndReadingStartsNothing) {
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("a"), tempPath(QStringLiteral("a.m3u")))}));
  StateScope& state = makeScope();
  // Reading every kind of object: still nothing runs.
  EXPECT_TRUE(state.playlists().state().isLoading());
  EXPECT_TRUE(state.catalog().state().isLoading());
  EXPECT_TRUE(state.onlineStatus().state().isLoading());
  EXPECT_FALSE(state.sessionReady().state());
  testkit::spin(20);
  EXPECT_TRUE(state.playlists().state().isLoading());
  EXPECT_TRUE(state.catalog().state().isLoading());
  EXPECT_TRUE(backend_.requests().isEmpty());
  EXPECT_DOUBLE_EQ(BootProgress::progress(), BootProgress::kInitial);
}

TEST_F(StateScopeTest, StartLoadsTheProfilesThenTheCatalogueOfTheActiveOne) {
  QFile file(tempPath(QStringLiteral("list.m3u")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#EXTM3U\n#EXTINF:-1 group-title=\"News\",Channel One\nhttp://127.0.0.1:1/1.ts\n");
  file.close();
  // No active id stored: the first load makes the first profile active, and the catalogue is
  // that profile's.
  runTask(storage_->profiles().savePlaylists(
      {fileProfile(QStringLiteral("a"), file.fileName()),
       fileProfile(QStringLiteral("b"), tempPath(QStringLiteral("b")))}));
  StateScope& state = makeScope();
  QSignalSpy catalogued(&state.catalog(), &CatalogController::catalogChanged);
  QSignalSpy ready(&state.sessionReady(), &SessionReadyProvider::sessionReadyChanged);
  state.start();
  state.start();  // once only
  ASSERT_TRUE(testkit::waitForSignals(catalogued));
  EXPECT_EQ(ready.count(), 1);  // worked out once for the loaded list
  EXPECT_EQ(storedActiveId(), QStringLiteral("a"));
  ASSERT_TRUE(state.catalog().state().hasValue());
  EXPECT_EQ(state.catalog().state().value().playlistId, QStringLiteral("a"));
  EXPECT_EQ(state.catalog().state().value().liveStreams.size(), 1);
  // The probe went to the loopback stand-in, which answers 503: offline.
  QSignalSpy online(&state.onlineStatus(), &OnlineStatusProvider::onlineStatusChanged);
  if (state.onlineStatus().state().isLoading()) ASSERT_TRUE(testkit::waitForSignals(online));
  EXPECT_FALSE(state.onlineStatus().state().value());
}

TEST_F(StateScopeTest, DerivedValuesAreWorkedOutOncePerChange) {
  I18nMaps maps;
  maps.insert(QStringLiteral("en"), {{QStringLiteral("k"), QStringLiteral("English")}});
  maps.insert(QStringLiteral("tr"), {{QStringLiteral("k"), QStringLiteral("Türkçe")}});
  StateScope& state = makeScope(maps);
  QSignalSpy l10n(&state.l10n(), &L10nProvider::l10nChanged);
  runTask(state.locale().setLocale(QStringLiteral("en")));
  runTask(state.locale().setLocale(QStringLiteral("en")));  // no change
  EXPECT_EQ(l10n.count(), 1);
  EXPECT_EQ(state.l10n().t(QStringLiteral("k")), QStringLiteral("English"));
  EXPECT_EQ(&state.i18nMaps(), &state.i18nMaps());
  EXPECT_EQ(state.i18nMaps().size(), 2);
}

TEST_F(StateScopeTest, DestroyedWhileItsWorkRunsIsSafe) {
  runTask(
      storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("p"), backend_.base())}));
  backend_.route("/player_api.php", testkit::ScriptedResponse::hang(2'000));
  for (int round = 0; round < 3; ++round) {
    StateScope& state = makeScope();
    state.start();
    testkit::spin(round * 10);
    scope_.reset();
  }
  // What was in flight ends without touching the destroyed objects, and at once: the panel has
  // not answered yet, and nothing of the refreshes still holds the storage.
  testkit::spin(100);
  EXPECT_EQ(storage_.use_count(), 1);
  clock_.advance(std::chrono::minutes(1));
  testkit::spin(100);
}

}  // namespace
