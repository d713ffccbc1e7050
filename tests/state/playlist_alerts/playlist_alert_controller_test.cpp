/*
 * Tests PlaylistAlertController and the providers it depends on, using the AlertTest fixture. The
 * active profile comes from the stored id, else the first profile, and its fingerprint is the only
 * thing sent for it. The controller polls at start and then every 90 s on the fixture clock, and
 * clears its snapshot when the fingerprint changes. Answers for an old fingerprint, or from a
 * refresh started before a newer vote, are discarded. Failed votes and refreshes leave the
 * snapshot as it was, and unreadable answers throw ParseException.
 */
#include "state/playlist_alerts/playlist_alert_controller.h"

#include <atomic>

#include "core/errors/parse_exception.h"
#include "storage/profile_store.h"
#include "features/playlist_alerts/alert_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

using PlaylistAlertControllerTest = AlertTest;

// With no profiles, neither an active profile nor a fingerprint exists; adding b through addActive
// makes it active and returns its fingerprint.
TEST_F(PlaylistAlertControllerTest, ActiveProfileIsTheStoredOneElseTheFirst) {
  EXPECT_FALSE(active->state());
  EXPECT_FALSE(fingerprint->state());
  const PlaylistProfile a =
      xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example"));
  const PlaylistProfile b =
      xtreamProfile(QStringLiteral("b"), QStringLiteral("http://two.example"));
  addActive(a);
  const QString fpB = addActive(b);
  EXPECT_EQ(active->state()->id, QStringLiteral("b"));
  EXPECT_EQ(fingerprint->state(), fpB);

  // A stored id that names no profile falls back to the first one.
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("gone")));
  runTask(playlists->reload());
  EXPECT_EQ(active->state()->id, QStringLiteral("a"));

  QSignalSpy fingerprintChanged(fingerprint.get(), &PlaylistAlertFpProvider::fingerprintChanged);
  // Reloading an identical list sends no fingerprintChanged.
  runTask(playlists->reload());  // the same list again: no change to announce
  EXPECT_EQ(fingerprintChanged.count(), 0);
  runTask(playlists->remove(QStringLiteral("a")));
  runTask(playlists->remove(QStringLiteral("b")));
  EXPECT_FALSE(active->state());
  EXPECT_FALSE(fingerprint->state());
  // Two changes: removing a leaves b, whose fingerprint differs from a's, and removing b clears
  // it.
  EXPECT_EQ(fingerprintChanged.count(), 2);
}

TEST_F(PlaylistAlertControllerTest, PollsAtStartAndEvery90SecondsWhileItLives) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  // Each answer counts the requests so far, so every poll changes the state.
  auto requests = std::make_shared<std::atomic<int>>(0);
  // Each answer's reporter count is the number of requests so far, so every poll gives a different
  // state.
  server.route("/playlist-alerts", [fp, requests](const RecordedRequest&) {
    return ScriptedResponse::json(alertJson(fp, ++*requests));
  });

  controller->start();
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 1; }));

  // Advancing 89 s then 1 s means a poll fired before the 90 s mark would show up as an extra hit.
  clock_.advance(89s);
  clock_.advance(1s);
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 2; }));
  EXPECT_EQ(server.hits("/playlist-alerts"), 2);  // nothing was polled before 90 s

  // Destroying the controller leaves no pending timer on the fixture clock.
  controller.reset();
  EXPECT_EQ(clock_.pending(), 0);  // the poll ends with its controller
}

// A local M3U file profile has no fingerprint: nothing is polled, and a vote returns nullopt
// without a request.
TEST_F(PlaylistAlertControllerTest, AProfileWithoutFingerprintSendsNothing) {
  addActive(m3uFileProfile(QStringLiteral("f")));
  EXPECT_FALSE(fingerprint->state());

  controller->start();
  clock_.advance(180s);
  EXPECT_EQ(runTask(controller->vote(QStringLiteral("down"))), std::nullopt);
  EXPECT_FALSE(controller->state());

  // Once a shared source is active its alerts arrive, and they are all the backend ever saw.
  const PlaylistProfile shared =
      xtreamProfile(QStringLiteral("x"), QStringLiteral("http://one.example"));
  const QString fp = *playlistAlertFingerprint(shared);
  serve({{fp, ScriptedResponse::json(alertJson(fp, 2))}});
  addActive(shared);
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 2; }));
  // Exactly one request reached the server, the poll for the shared source, carrying its
  // fingerprint as the "fp" query value.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().first().queryValue(QStringLiteral("fp")), fp);
}

// The profile's username, password and host must not appear in any request's target, body or
// headers; only the fingerprint does.
TEST_F(PlaylistAlertControllerTest, NothingButTheFingerprintDescribesThePlaylist) {
  PlaylistProfile profile =
      xtreamProfile(QStringLiteral("a"), QStringLiteral("http://panel-one.example:8080"),
                    QStringLiteral("alice"));
  profile.password = QStringLiteral("s3cret-pass");
  const QString fp = addActive(profile);
  serve({{fp, ScriptedResponse::json(alertJson(fp, 2))}},
        ScriptedResponse::json(alertJson(fp, 3, "down", 3, "down")));

  controller->start();
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 2; }));
  ASSERT_TRUE(runTask(controller->vote(QStringLiteral("down"))));

  ASSERT_EQ(server.requests().size(), 2);
  for (const RecordedRequest& r : server.requests()) {
    QByteArray seen = r.target + r.body;
    for (const auto& header : r.headers) seen += header.first + header.second;
    for (const char* secret : {"alice", "s3cret", "panel-one"})
      EXPECT_FALSE(seen.contains(secret)) << secret << " in " << seen.toStdString();
  }
  // The vote body is exactly the fingerprint and the kind.
  EXPECT_EQ(server.requests().last().body,
            QByteArray(R"({"fp":")") + fp.toLatin1() + R"(","kind":"down"})");
}

// seen records shownReporters at each snapshotChanged; -1 means no snapshot.
TEST_F(PlaylistAlertControllerTest, ChangingTheProfileClearsTheStateAndFetchesTheNewOne) {
  const auto [fpA, fpB] = addTwoWithFirstActive();
  serve({{fpA, ScriptedResponse::json(alertJson(fpA, 2))},
         {fpB, ScriptedResponse::json(alertJson(fpB, 5))}});

  controller->start();
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 2; }));
  EXPECT_EQ(controller->state()->fp, fpA);

  std::vector<qint64> seen;
  QObject::connect(controller.get(), &PlaylistAlertController::snapshotChanged,
                   [&] { seen.push_back(shownReporters()); });
  runTask(playlists->setActive(QStringLiteral("b")));
  ASSERT_TRUE(waitUntil([&] { return shownReporters() == 5; }));
  // Cleared before any answer for the new playlist arrived.
  EXPECT_EQ(seen, (std::vector<qint64>{-1, 5}));
  EXPECT_EQ(controller->state()->fp, fpB);
}

TEST_F(PlaylistAlertControllerTest, ALateAnswerForThePreviousFingerprintIsIgnored) {
  const auto [fpA, fpB] = addTwoWithFirstActive();
  ScriptedResponse slowA = ScriptedResponse::json(alertJson(fpA, 9));
  slowA.delayMs = 300;
  serve({{fpA, slowA}, {fpB, ScriptedResponse::json(alertJson(fpB, 5))}});

  // A's answer is delayed 300 ms and arrives after b became active, so it is dropped and the state
  // stays empty until b's own refresh.
  QCoro::Task<void> forA = controller->refresh();
  runTask(playlists->setActive(QStringLiteral("b")));
  runTask(std::move(forA));
  EXPECT_FALSE(controller->state());
  runTask(controller->refresh());
  EXPECT_EQ(controller->state()->fp, fpB);
  EXPECT_EQ(shownReporters(), 5);
}

// A refresh started before the vote gets its answer after it; the older answer must not replace
// the vote's snapshot.
TEST_F(PlaylistAlertControllerTest, ASlowRefreshDoesNotUndoANewerVote) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  ScriptedResponse slowBeforeVote = ScriptedResponse::json(alertJson(fp, 2, "down", 2));
  slowBeforeVote.delayMs = 300;
  serve({{fp, slowBeforeVote}}, ScriptedResponse::json(alertJson(fp, 3, "down", 3, "down")));

  QCoro::Task<void> refreshBeforeVote = controller->refresh();
  const auto voted = runTask(controller->vote(QStringLiteral("down")));
  ASSERT_TRUE(voted);
  EXPECT_EQ(controller->state(), voted);
  runTask(std::move(refreshBeforeVote));
  EXPECT_EQ(controller->state(), voted);

  // A refresh asked for after the vote is newer, and applies.
  serve({{fp, ScriptedResponse::json(alertJson(fp, 4, "down", 4, "down"))}});
  runTask(controller->refresh());
  EXPECT_EQ(shownReporters(), 4);
}

// Table-driven: each case first refreshes with base to get a known snapshot, clears the recorded
// requests, serves its own answer, then votes or refreshes. Snapshot means the vote's result
// becomes the state; nothing means no result and the state unchanged; unreadable means
// ParseException is thrown and the state is unchanged.
TEST_F(PlaylistAlertControllerTest, VotesAndFailuresLeaveTheStateAsTheyShould) {
  const QString fp =
      addActive(xtreamProfile(QStringLiteral("a"), QStringLiteral("http://one.example")));
  enum Outcome { snapshot, nothing, unreadable };
  struct Case {
    const char* what;
    const char* kind;  // nullptr: a refresh instead of a vote
    ScriptedResponse answer;
    Outcome outcome;
    int requests;  // -1: Qt may resend a request whose connection closed unanswered
  };
  // An unknown kind is rejected before any request is sent, hence 0 requests.
  const Case cases[] = {
      {"cool-down vote", "down", ScriptedResponse::json(alertJson(fp, 3, "down", 3, "down", true)),
       snapshot, 1},
      {"unknown kind", "maybe", ScriptedResponse::json(alertJson(fp, 3)), nothing, 0},
      {"server error on vote", "working", ScriptedResponse::json(R"({"error":"x"})", 503), nothing,
       1},
      {"dropped vote", "down", ScriptedResponse::dropped(), nothing, -1},
      {"vote answer not an object", "down", ScriptedResponse::json("[]"), unreadable, 1},
      {"refresh server error", nullptr, ScriptedResponse::json("{}", 500), nothing, 1},
      {"refresh counts unreadable", nullptr, ScriptedResponse::json(R"({"counts":{"down":"7"}})"),
       unreadable, 1},
  };
  const QByteArray base = alertJson(fp, 2, "works_elsewhere");
  for (const Case& c : cases) {
    serve({{fp, ScriptedResponse::json(base)}});
    runTask(controller->refresh());
    const std::optional<PlaylistAlertSnapshot> before = controller->state();
    ASSERT_TRUE(before) << c.what;
    server.clearRequests();
    if (c.kind) {
      // serve's second argument is the answer to a vote; a refresh answer goes in the fingerprint
      // map.
      serve({}, c.answer);
    } else {
      serve({{fp, c.answer}});
    }

    std::optional<PlaylistAlertSnapshot> yielded;
    bool threw = false;
    try {
      if (c.kind) {
        yielded = runTask(controller->vote(QString::fromLatin1(c.kind)));
      } else {
        runTask(controller->refresh());
      }
    } catch (const ParseException&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.outcome == unreadable) << c.what;
    // A dropped vote uses -1, which skips the request count.
    if (c.requests >= 0) {
      EXPECT_EQ(server.requests().size(), c.requests) << c.what;
    }
    if (c.outcome == snapshot) {
      ASSERT_TRUE(yielded) << c.what;
      EXPECT_TRUE(yielded->cooldown);
      EXPECT_EQ(yielded->mine, QStringLiteral("down"));
      EXPECT_EQ(controller->state(), yielded) << c.what;
    } else {
      EXPECT_FALSE(yielded) << c.what;
      EXPECT_EQ(controller->state(), before) << c.what;
    }
  }
}

}  // namespace
