#include "player/player_root.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QPointer>

#include "core/platform/app_lifecycle.h"
#include "storage/settings_store.h"
#include "engine/fake_media_engine.h"
#include "state/flag_provider.h"
#include "state/playback_activity.h"
#include "state/scope_fixture.h"

namespace orvane::testing {
namespace {

using PlayerRootTest = ScopeTest;

// The session and the player's core work over the objects of the state scope: its stored
// settings, its activity flag, its lifecycle, its parental unlock and its clock.
TEST_F(PlayerRootTest, SessionAndCoreWorkOverTheStateScope) {
  runTask(storage_->settings().writeSetting(settings::bufferProfile, QStringLiteral("low")));
  makeScope();
  QStringList profiles;
  QPointer<FakeMediaEngine> engine;
  PlayerRoot root(*scope_, PlayerRoot::Inputs{
                               [&](const QString& profile) -> std::unique_ptr<MediaEngine> {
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
  playback.acquire(args);
  EXPECT_EQ(profiles, QStringList{QStringLiteral("low")});
  EXPECT_TRUE(scope_->playbackActivity().sessionActive());
  ASSERT_TRUE(engine);
  runTask(engine->play());
  scope_->appLifecycle().report(AppLifecycleState::hidden);
  EXPECT_FALSE(engine->isPlaying());

  const PlayerCore::Deps deps = root.playerCoreDeps();
  EXPECT_EQ(&deps.playback, &playback);
  EXPECT_EQ(&deps.clock, &static_cast<Clock&>(clock_));
  EXPECT_FALSE(deps.catalog().has_value());
  EXPECT_EQ(&deps.filters.parentalUnlocked, &scope_->parentalUnlocked());
  EXPECT_EQ(&deps.settings, &scope_->appSettings());
}

}  // namespace
}  // namespace orvane::testing
