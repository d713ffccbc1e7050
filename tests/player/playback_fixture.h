/*
 * Builds a PlaybackController for tests from the scope fixture's buffer-profile and
 * hardware-decode settings, a keep-awake helper, a watch history on the manual clock, and an
 * engine factory. SetUp creates these in dependency order, and TearDown destroys them in reverse,
 * so the controller goes before the objects passed into its Deps. The factory records each
 * requested profile. Unless realEngines is set, it hands out FakeMediaEngine instances that tests
 * script through prepareEngine and reach later through engines.
 */
#pragma once

#include <QDBusConnection>
#include <QPointer>

#include <memory>

#include "core/platform/app_lifecycle.h"
#include "engine/fake_media_engine.h"
#include "engine/media_fixture.h"
#include "player/playback_controller.h"
#include "player/screen_keep_awake.h"
#include "player/watch_history.h"
#include "state/history_controller.h"
#include "state/playback_activity.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"

namespace orvane::testing {

// A playback session over scripted engines, with real settings and history in a temp folder and
// a manual clock. No session bus: keep-awake requests go nowhere.
class PlaybackTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope();
    // The connection is built from a name that nothing has opened, so the helper holds a
    // disconnected connection.
    keepAwake = std::make_unique<ScreenKeepAwake>(QDBusConnection(QStringLiteral("orvane-no-bus")));
    // This must exist before makeController runs, because the Deps dereference watchHistory.
    watchHistory = std::make_unique<WatchHistory>(history(), clock_);
    playback = makeController();
  }
  void TearDown() override {
    playback.reset();
    watchHistory.reset();
    keepAwake.reset();
    ScopeTest::TearDown();
  }

  std::unique_ptr<PlaybackController> makeController() {
    // The factory captures this and reads realEngines and prepareEngine each time it is called, so
    // changing them after SetUp still affects engines made later. The profile is recorded before
    // either branch, but only fake engines are added to engines.
    PlaybackController::Deps deps{[this](const QString& profile) -> std::unique_ptr<MediaEngine> {
                                    profiles << profile;
                                    if (realEngines) return quietEngine(profile);
                                    auto engine = std::make_unique<FakeMediaEngine>();
                                    if (prepareEngine) prepareEngine(*engine);
                                    // A QPointer turns null once the controller destroys its
                                    // engine, which lets tests see which engines were released.
                                    engines << QPointer<FakeMediaEngine>(engine.get());
                                    return engine;
                                  },
                                  scope_->bufferProfile(),
                                  scope_->hwDecode(),
                                  *watchHistory,
                                  activity,
                                  *keepAwake,
                                  lifecycle,
                                  clock_};
    return std::make_unique<PlaybackController>(std::move(deps));
  }

  HistoryController& history() { return scope_->history(); }
  // This is valid only while the current player is a fake engine, so it must not be used with
  // realEngines set or with no player.
  FakeMediaEngine& engine() { return *static_cast<FakeMediaEngine*>(playback->player()); }
  // Lets queued calls run.
  static void settle() { testkit::spin(0); }

  // Without a start position, startPositionMs stays empty and every other PlayerArgs field keeps
  // its default.
  static PlayerArgs argsFor(const MediaItem& item, std::optional<qint64> start = std::nullopt) {
    PlayerArgs args;
    args.title = item.name;
    args.item = item;
    args.startPositionMs = start;
    return args;
  }

  std::unique_ptr<ScreenKeepAwake> keepAwake;
  std::unique_ptr<WatchHistory> watchHistory;
  PlaybackActivity activity;
  AppLifecycle lifecycle;
  std::unique_ptr<PlaybackController> playback;
  QStringList profiles;
  QList<QPointer<FakeMediaEngine>> engines;
  // When set, this runs on each new fake engine before the controller gets it, so its scripting
  // applies from the first open.
  std::function<void(FakeMediaEngine&)> prepareEngine;
  // Real libmpv engines (sound off) instead of scripted ones.
  bool realEngines = false;
};

}  // namespace orvane::testing
