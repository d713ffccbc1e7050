/*
 * Tests of PlaylistsController, run through the ScopeTest fixture: the four-profile limit, merging
 * a source that is already known, removal and choosing the next active profile, restoring a
 * missing password, session readiness, an unreadable stored list, cloud pushes and overlapping
 * edits. Each test drives the controller's coroutines to completion with runTask. It then checks
 * storage (`stored`, `storedActiveId`) against what the controller shows, so both must agree after
 * every change. Some tests seed storage first and only then build the scope, so that the
 * controller loads what was seeded.
 */
#include "state/playlists_controller.h"

#include <QSignalSpy>

#include "backend/backend_api.h"
#include "core/errors/app_exception.h"
#include "storage/profile_store.h"
#include "data/auth/playlist_cloud_sync_binding.h"
#include "loopback_server.h"
#include "scope_fixture.h"
#include "state/session_ready_provider.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class PlaylistsControllerTest : public ScopeTest {
 protected:
  // Builds the scope on first use, so a test may seed storage or prefs before the controller
  // exists and loads them.
  PlaylistsController& playlists() {
    if (!scope_) makeScope();
    return scope_->playlists();
  }
  // `stored` reads the persisted list and `shown` reads the controller's loaded state; comparing
  // the two checks that both were updated.
  QList<PlaylistProfile> stored() { return runTask(storage_->profiles().loadPlaylists()); }
  QList<PlaylistProfile> shown() { return playlists().state().value(); }
  // Adds ids "1" to "4" at panel1 to panel4, in that order; the last one added ends up active, as
  // the test below asserts.
  void addFour() {
    for (int i = 1; i <= 4; ++i) {
      runTask(playlists().add(
          xtreamProfile(QString::number(i), QStringLiteral("http://panel%1.example").arg(i))));
    }
  }
};

TEST_F(PlaylistsControllerTest, AFifthSourceFailsAndAKnownSourceMerges) {
  addFour();
  ASSERT_EQ(shown().size(), 4);
  EXPECT_EQ(storedActiveId(), QStringLiteral("4"));

  // A deleted source that is added again loses its tombstone even when the add fails.
  PlaylistProfile fifth = xtreamProfile("5", QStringLiteral("http://panel5.example"));
  // The tombstone is written first, so the test can show that `add` clears it even when the add is
  // refused at the limit.
  runTask(storage_->profiles().rememberDeletedPlaylist(fifth));
  try {
    runTask(playlists().add(fifth));
    FAIL() << "a fifth profile was accepted";
  } catch (const AppException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("You can create up to 4 profiles."));
    EXPECT_EQ(e.code(), QStringLiteral("max_playlists"));
  }
  EXPECT_EQ(stored().size(), 4);
  EXPECT_EQ(storedActiveId(), QStringLiteral("4"));
  EXPECT_FALSE(runTask(storage_->profiles().playlistTombstones()).contains(*fifth.sourceKey()));

  // Same panel and user, spelled differently: merged into profile 2, which becomes active.
  PlaylistProfile known =
      xtreamProfile("new-id", QStringLiteral("HTTPS://Panel2.example/"), QStringLiteral("ALICE"));
  // The incoming profile has no name, a new password, a later creation date and panelUnlimited
  // off. This shows which fields the merge takes from the new profile and which it keeps from the
  // stored one.
  known.name.clear();
  known.password = QStringLiteral("changed");
  known.panelUnlimited = false;
  known.createdAt = DateTime::local(2030, 1, 1);
  QList<PlaylistProfile> before = stored();
  // Index 1 is profile "2", because addFour adds in order. Its flag and date are set to values the
  // incoming profile does not have.
  before[1].panelUnlimited = true;
  before[1].createdAt = DateTime::local(2020, 1, 1);
  runTask(storage_->profiles().savePlaylists(before));

  // The host differs only in scheme case and a trailing slash, and the user only in case. The add
  // merges into "2" instead of creating a fifth profile, so no limit error is raised.
  runTask(playlists().add(known));
  const QList<PlaylistProfile> after = stored();
  ASSERT_EQ(after.size(), 4);
  EXPECT_EQ(after[1].id, QStringLiteral("2"));
  EXPECT_EQ(after[1].name, QStringLiteral("Panel 2"));
  EXPECT_EQ(after[1].host, QStringLiteral("HTTPS://Panel2.example/"));
  EXPECT_EQ(after[1].password, QStringLiteral("changed"));
  EXPECT_EQ(after[1].createdAt, DateTime::local(2020, 1, 1));
  EXPECT_TRUE(after[1].panelUnlimited);
  EXPECT_EQ(storedActiveId(), QStringLiteral("2"));
  // After the merge, the controller's list equals the stored one, including the order.
  EXPECT_EQ(shown(), after);
}

TEST_F(PlaylistsControllerTest, RemovalPicksTheNextActiveAndClearsTheVault) {
  PlaylistProfile m3u;
  m3u.id = QStringLiteral("m");
  m3u.name = QStringLiteral("List");
  m3u.type = PlaylistType::m3uUrl;
  m3u.m3uUrl = QStringLiteral("http://lists.example/get.php?username=u&password=p");
  runTask(playlists().add(xtreamProfile("a", QStringLiteral("http://a.example"))));
  runTask(playlists().add(m3u));
  runTask(playlists().add(xtreamProfile("c", QStringLiteral("http://c.example"))));
  // Secrets live in the "secrets_vault" box, under "playlist_pwd_<id>" for Xtream profiles and
  // "playlist_m3u_<id>" for M3U URLs.
  auto vault = BoxStore::instance().box(QStringLiteral("secrets_vault"));
  ASSERT_TRUE(vault->get(QStringLiteral("playlist_pwd_a")));
  ASSERT_TRUE(vault->get(QStringLiteral("playlist_m3u_m")));

  runTask(playlists().setActive(QStringLiteral("a")));
  // The list order is a, m, c, so removing the active "a" makes "m" active.
  runTask(playlists().remove(QStringLiteral("a")));
  EXPECT_EQ(storedActiveId(), QStringLiteral("m"));
  EXPECT_FALSE(vault->get(QStringLiteral("playlist_pwd_a")));
  EXPECT_TRUE(runTask(storage_->profiles().playlistTombstones())
                  .contains(*xtreamProfile("a", QStringLiteral("http://a.example")).sourceKey()));

  // Removing a profile that is not active leaves the active one alone.
  runTask(playlists().remove(QStringLiteral("c")));
  EXPECT_EQ(storedActiveId(), QStringLiteral("m"));
  runTask(playlists().remove(QStringLiteral("m")));
  EXPECT_FALSE(vault->get(QStringLiteral("playlist_m3u_m")));
  // Removing the last profile leaves no active id, and the state holds an empty list rather than
  // loading or an error.
  EXPECT_EQ(storedActiveId(), std::nullopt);
  EXPECT_TRUE(playlists().state().hasValue());
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(PlaylistsControllerTest, AnAddressGivenAgainWithItsPasswordMergesIntoTheProfileWithout) {
  // An earlier run without a secure key store: the profile came back without its password.
  secrets_ = std::make_shared<MemorySecretStore>();
  // Failing secret writes, followed by a restart, reproduce a stored profile whose password was
  // dropped.
  secrets_->setWriteFails(true);
  restart();
  PlaylistProfile m3u;
  m3u.id = QStringLiteral("m");
  m3u.name = QStringLiteral("List");
  m3u.type = PlaylistType::m3uUrl;
  m3u.m3uUrl = QStringLiteral("http://lists.example/get.php?username=u&password=p&type=m3u");
  runTask(storage_->profiles().savePlaylists({m3u}));
  restart();
  ASSERT_TRUE(ProfileStore::lacksPassword(stored()[0]));

  PlaylistProfile again = m3u;
  again.id = QStringLiteral("new");
  again.name = QString();
  // A new id and an empty name still merge into "m" by address. The stored entry keeps "m" and
  // "List" and gets back the full URL.
  runTask(playlists().add(again));
  ASSERT_EQ(stored().size(), 1);
  EXPECT_EQ(stored()[0].id, QStringLiteral("m"));
  EXPECT_EQ(stored()[0].name, QStringLiteral("List"));
  EXPECT_EQ(stored()[0].m3uUrl, m3u.m3uUrl);
  EXPECT_EQ(storedActiveId(), QStringLiteral("m"));
}

TEST_F(PlaylistsControllerTest, ReloadMakesTheFirstProfileActiveWhenNoneIs) {
  runTask(
      storage_->profiles().savePlaylists({xtreamProfile("x", QStringLiteral("http://x.example")),
                                          xtreamProfile("y", QStringLiteral("http://y.example"))}));
  ASSERT_EQ(storedActiveId(), std::nullopt);
  makeScope();
  // Before reload the state is loading and the session is not ready.
  EXPECT_TRUE(playlists().state().isLoading());
  EXPECT_FALSE(scope_->sessionReady().state());
  runTask(playlists().reload());
  EXPECT_EQ(storedActiveId(), QStringLiteral("x"));
  EXPECT_TRUE(scope_->sessionReady().state());

  // Clearing the active id leaves the session with the first profile again.
  runTask(playlists().setActive(std::nullopt));
  EXPECT_EQ(storedActiveId(), QStringLiteral("x"));
}

TEST_F(PlaylistsControllerTest, SessionReadyFollowsTheListAndTheStoredActiveId) {
  makeScope();
  runTask(playlists().reload());
  EXPECT_FALSE(scope_->sessionReady().state());  // empty list

  // The spy counts only changes of readiness; a reload that yields the same list emits nothing.
  QSignalSpy ready(&scope_->sessionReady(), &SessionReadyProvider::sessionReadyChanged);
  runTask(playlists().add(xtreamProfile("x", QStringLiteral("http://x.example"))));
  EXPECT_TRUE(scope_->sessionReady().state());
  EXPECT_EQ(ready.count(), 1);
  runTask(playlists().reload());  // the same list again: no change to announce
  EXPECT_EQ(ready.count(), 1);

  // An active id that matches no profile: not ready (read when the list changes next).
  runTask(prefs_->setString(QStringLiteral("active_playlist_id"), QStringLiteral("gone")));
  runTask(playlists().reload());
  EXPECT_FALSE(scope_->sessionReady().state());
}

TEST_F(PlaylistsControllerTest, AnUnreadableListBecomesTheErrorState) {
  // A JSON object where a list is expected makes the load fail.
  runTask(
      prefs_->setString(QStringLiteral("playlists_local"), QStringLiteral("{\"not\":\"a list\"}")));
  makeScope();
  runTask(playlists().reload());
  EXPECT_TRUE(playlists().state().hasError());
  EXPECT_FALSE(playlists().state().error().message.isEmpty());
  EXPECT_FALSE(scope_->sessionReady().state());
}

TEST_F(PlaylistsControllerTest, ChangesArePushedWhileACloudSyncIsBound) {
  testkit::LoopbackServer backend;
  backend.route("/auth/playlists", testkit::ScriptedResponse::json(R"({"ok":true})"));
  BackendApi api(BackendConfig{backend.base(), backend.base()});
  api.setAccessToken(QStringLiteral("token"));

  // With no binding, adds reach the backend zero times.
  runTask(playlists().add(xtreamProfile("a", QStringLiteral("http://a.example"))));
  EXPECT_EQ(backend.hits("/auth/playlists"), 0);

  // The binding is process-wide, so it is cleared at the end to keep other tests from pushing.
  PlaylistCloudSyncBinding::bind(std::make_unique<PlaylistCloudSync>(*storage_, api));
  runTask(playlists().add(xtreamProfile("b", QStringLiteral("http://b.example"))));
  // Pushes are asynchronous, so the test spins until the hit count arrives. Each push carries the
  // whole list, so both hosts appear in one body.
  ASSERT_TRUE(testkit::spinUntil([&] { return backend.hits("/auth/playlists") == 1; }));
  const QByteArray body = backend.requests().last().body;
  EXPECT_TRUE(body.contains("a.example") && body.contains("b.example"));

  runTask(playlists().remove(QStringLiteral("a")));
  ASSERT_TRUE(testkit::spinUntil([&] { return backend.hits("/auth/playlists") == 2; }));
  EXPECT_FALSE(backend.requests().last().body.contains("a.example"));
  PlaylistCloudSyncBinding::clear();
}

}  // namespace

namespace {

// Both tasks are started before this runs; awaiting them in sequence only waits for each to
// finish.
QCoro::Task<void> bothOf(QCoro::Task<void> first, QCoro::Task<void> second) {
  co_await std::move(first);
  co_await std::move(second);
}

}  // namespace

TEST_F(PlaylistsControllerTest, OverlappingChangesOfTheListAreAllKept) {
  runTask(playlists().add(xtreamProfile("a", QStringLiteral("http://a.example"))));
  runTask(playlists().add(xtreamProfile("b", QStringLiteral("http://b.example"))));

  // Both start before either has written its vault entries: each must work on the list the
  // other left, not on the one both read at the start.
  QCoro::Task<void> adding = playlists().add(xtreamProfile("c", QStringLiteral("http://c.example")));
  // The remove starts while the add is still under way. If each wrote back the list it read first,
  // one change would be lost.
  QCoro::Task<void> removing = playlists().remove(QStringLiteral("a"));
  runTask(bothOf(std::move(adding), std::move(removing)));

  QStringList ids;
  for (const PlaylistProfile& p : stored()) ids.append(p.id);
  // "a" is gone and "c" is added, in list order, and the vault reflects both changes.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
  auto vault = BoxStore::instance().box(QStringLiteral("secrets_vault"));
  EXPECT_FALSE(vault->get(QStringLiteral("playlist_pwd_a")));
  EXPECT_TRUE(vault->get(QStringLiteral("playlist_pwd_c")));

  // A whole-list save still on its way when an update starts: the update sees the saved list.
  QList<PlaylistProfile> saved = stored();
  saved.append(xtreamProfile("d", QStringLiteral("http://d.example")));
  // The save is started but not awaited, so the update below is queued behind it.
  QCoro::Task<void> saving = storage_->profiles().savePlaylists(saved);
  // The change receives the current list and returns the edited list to store.
  const ProfileStore::PlaylistsChange dropB =
      [](QList<PlaylistProfile> list) -> std::optional<QList<PlaylistProfile>> {
    list.removeIf([](const PlaylistProfile& p) { return p.id == QStringLiteral("b"); });
    return list;
  };
  const QList<PlaylistProfile> updated = runTask(storage_->profiles().updatePlaylists(dropB));
  runTask(std::move(saving));
  ids.clear();
  for (const PlaylistProfile& p : stored()) ids.append(p.id);
  // The update ran on the saved list including "d", and it removed "b" from that list: the result
  // is c, d.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
  EXPECT_EQ(updated, stored());
}
