#include "player/player_core.h"

#include <gtest/gtest.h>

#include <functional>

#include "player_core_fixture.h"
#include "state/setting_controllers.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class PlayerReorderTest : public PlayerCoreTest {};

// A playlist's row, numbered by its place.
MediaItem row(int place, const char* name, const char* file) {
  MediaItem item = mediaItem(QStringLiteral("m3u_%1").arg(place), ContentType::live,
                             QStringLiteral("http://cdn.test/") + QLatin1String(file));
  item.name = QLatin1String(name);
  return item;
}

// The player was opened with the list of a playlist that has since been reordered (A was first,
// now B is), and A is locked at its new place. Zapping and a typed channel number check and open
// each row as the catalogue lists it now: A is passed over, never opened without the PIN, and
// with it A opens under its new place.
TEST_F(PlayerReorderTest, ZapAndChannelNumberCheckAndOpenEachRowAsTheCatalogueListsItNow) {
  const QList<MediaItem> before = {row(0, "Kanal A", "a.ts"), row(1, "Kanal B", "b.ts"),
                                   row(2, "Kanal C", "c.ts")};
  CatalogSnapshot now;
  now.playlistId = QStringLiteral("p1");
  now.liveStreams = {row(0, "Kanal B", "b.ts"), row(1, "Kanal A", "a.ts"),
                     row(2, "Kanal C", "c.ts")};
  catalog = now;
  runTask(scope_->lockedChannels().setIds({QStringLiteral("m3u_1")}));

  const struct {
    const char* name;
    std::function<QCoro::Task<bool>(PlayerCore&)> move;
  } ways[] = {{"zap", [](PlayerCore& p) { return p.changeChannel(+1); }},
              {"channel number", [](PlayerCore& p) { return p.changeChannelTo(0); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    scope_->parentalUnlocked().set(false);
    PlayerCore& player = startPlayer(playlistArgs(before, 2));
    ASSERT_EQ(engine().lastUrl(), "http://cdn.test/c.ts");
    EXPECT_TRUE(runTask(way.move(player)));
    EXPECT_NE(engine().lastUrl(), "http://cdn.test/a.ts");
    EXPECT_EQ(engine().lastUrl(), "http://cdn.test/b.ts");
    EXPECT_EQ(player.media().id, QStringLiteral("m3u_0"));
    EXPECT_EQ(player.title(), QStringLiteral("Kanal B"));

    // With the PIN given, the locked row opens as the one the gate checked.
    scope_->parentalUnlocked().set(true);
    EXPECT_TRUE(runTask(player.changeChannelTo(0)));
    EXPECT_EQ(engine().lastUrl(), "http://cdn.test/a.ts");
    EXPECT_EQ(player.media().id, QStringLiteral("m3u_1"));
    core.reset();
    settle();
  }
  scope_->parentalUnlocked().set(false);
}

}  // namespace
