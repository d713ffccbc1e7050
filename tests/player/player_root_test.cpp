/*
 * Checks that PlayerRoot builds its playback controller and the player core's dependencies over
 * one state scope. The first test supplies an engine factory that records the buffer profile it is
 * asked for and keeps a QPointer to the fake engine, then compares the references in
 * playerCoreDeps with the scope's own objects. The second starts a real PlayerCore from those deps
 * on a loopback server's stream, minimises it into the mini player, and checks which changes to
 * the stored profiles stop that session.
 */
#include "player/player_root.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QPointer>

#include "core/platform/app_lifecycle.h"
#include "engine/fake_media_engine.h"
#include "engine/media_fixture.h"
#include "state/flag_provider.h"
#include "state/playback_activity.h"
#include "state/playlists_controller.h"
#include "state/scope_fixture.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "run_task.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

using PlayerRootTest = ScopeTest;

// The session and the player's core work over the objects of the state scope: its stored
// settings, its activity flag, its lifecycle, its parental unlock and its clock.
TEST_F(PlayerRootTest, SessionAndCoreWorkOverTheStateScope) {
  // Written before makeScope so the new scope reads it; the factory then receives "low" as its
  // profile.
  runTask(storage_->settings().writeSetting(settings::bufferProfile, QStringLiteral("low")));
  makeScope();
  QStringList profiles;
  // A QPointer lets the test tell whether the engine handed to the controller still exists.
  QPointer<FakeMediaEngine> engine;
  PlayerRoot root(*scope_,
                  PlayerRoot::Inputs{[&](const QString& profile) -> std::unique_ptr<MediaEngine> {
                                       profiles << profile;
                                       auto made = std::make_unique<FakeMediaEngine>();
                                       engine = made.get();
                                       return made;
                                     },
                                     QDBusConnection(QStringLiteral("orvane-no-bus"))});
  PlaybackController& playback = root.playbackController();

  PlayerArgs args;
  args.item = mediaItem(QStringLiteral("vod_1"), ContentType::vod);
  args.title = args.item.name;
  // Acquiring creates exactly one engine and marks the session active.
  playback.acquire(args);
  EXPECT_EQ(profiles, QStringList{QStringLiteral("low")});
  EXPECT_TRUE(scope_->playbackActivity().sessionActive());
  ASSERT_TRUE(engine);
  runTask(engine->play());
  // Reporting the app as hidden pauses the playing engine.
  scope_->appLifecycle().report(AppLifecycleState::hidden);
  EXPECT_FALSE(engine->isPlaying());

  // The deps hold references, so each one is checked by address against the scope's own object.
  const PlayerCore::Deps deps = root.playerCoreDeps();
  EXPECT_EQ(&deps.playback, &playback);
  EXPECT_EQ(&deps.clock, &static_cast<Clock&>(clock_));
  EXPECT_FALSE(deps.catalog().has_value());
  EXPECT_EQ(&deps.filters.parentalUnlocked, &scope_->parentalUnlocked());
  EXPECT_EQ(&deps.settings, &scope_->appSettings());
}

// The mini player plays a channel of the active profile on real libmpv; the profile goes, or
// another profile is made active (whose catalogue would give the session's ids other streams).
TEST_F(PlayerRootTest, LeavingTheProfileTheSessionPlaysFromStopsTheMiniPlayer) {
  // The stream is a 30 s clip made with ffmpeg; without it the test cannot run.
  ASSERT_FALSE(clipPath({}).isEmpty()) << "ffmpeg could not make the test clip";
  testkit::LoopbackServer server;
  server.route("/a/1.ts", tsResponse(clipBytes({.seconds = 30, .color = "red"})));
  const struct {
    const char* name;
    bool removeIt;
  } ways[] = {{"removed", true}, {"another made active", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    QList<PlaylistProfile> profiles;
    // Profiles a, b and c with a active, stored before makeScope so the new scope loads them.
    for (const char* id : {"a", "b", "c"}) {
      PlaylistProfile p;
      p.id = QString::fromLatin1(id);
      p.name = p.id;
      p.type = PlaylistType::m3uUrl;
      p.m3uUrl = server.url(QStringLiteral("/%1.m3u").arg(p.id)).toString();
      profiles << p;
    }
    runTask(storage_->profiles().savePlaylists(profiles));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("a")));
    makeScope();
    runTask(scope_->playlists().reload());
    PlayerRoot root(*scope_,
                    PlayerRoot::Inputs{[](const QString& profile) { return quietEngine(profile); },
                                       QDBusConnection(QStringLiteral("orvane-no-bus"))});
    PlaybackController& playback = root.playbackController();

    PlayerArgs args;
    args.item = mediaItem(QStringLiteral("m3u_0"), ContentType::live,
                          server.url(QStringLiteral("/a/1.ts")).toString());
    args.title = args.item.name;
    // The core is built from the root's deps, waits for the first frame, and is then minimised and
    // destroyed, which leaves playback in mini mode.
    auto player = std::make_unique<PlayerCore>(args, root.playerCoreDeps());
    player->start();
    ASSERT_TRUE(testkit::spinUntil([&] { return player->videoReady(); }, orvane::testkit::kLongWait));
    runTask(player->minify());
    player.reset();
    testkit::spin(0);
    ASSERT_EQ(playback.mode(), PlaybackMode::mini);

    // Another profile going, or the list saved again, changes nothing.
    runTask(scope_->playlists().remove(QStringLiteral("b")));
    runTask(scope_->playlists().setActive(QStringLiteral("a")));
    testkit::spin(50);
    EXPECT_EQ(playback.mode(), PlaybackMode::mini);
    EXPECT_TRUE(playback.player()->isPlaying());
    // Removing a, or making c active, ends the mini player: mode goes idle, no player remains, and
    // the session is inactive.
    if (way.removeIt)
      runTask(scope_->playlists().remove(QStringLiteral("a")));
    else
      runTask(scope_->playlists().setActive(QStringLiteral("c")));
    EXPECT_TRUE(testkit::spinUntil([&] { return playback.mode() == PlaybackMode::idle; }));
    EXPECT_EQ(playback.player(), nullptr);
    EXPECT_FALSE(scope_->playbackActivity().sessionActive());
    // Stops playback before the next pass builds a new scope.
    runTask(playback.stop());
  }
}

}  // namespace
}  // namespace orvane::testing
