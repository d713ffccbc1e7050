#include <gtest/gtest.h>

#include "app_window_fixture.h"
#include "features/home/home_hub_screen.h"
#include "features/live/main_shell.h"
#include "player/playback_controller.h"
#include "state/favorites_controller.h"
#include "ui/focus/focus_test_window.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

class PageKeysTest : public AppWindowTest {};

// A control that opens a page; the page's first row plays a channel when it is activated.
struct PageDoor {
  const char* name;
  const char* from;
  const char* to;
  int toBranch;
};

// Return or the remote's select key on the hub's live door or on the rail's live and
// favourites tabs opens the page, and the same key's repeats and release, reaching the page's
// first row once it holds the focus, play nothing there.
TEST_F(PageKeysTest, AKeyThatOpensAPageNeverActivatesItsFirstRow) {
  const PageDoor doors[] = {{"hub live door", "/home", "/live", 1},
                            {"rail live tab", "/settings", "/live", 1},
                            {"rail favourites tab", "/settings", "/favorites", 4}};
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    AppRouter& router = openApp(size);
    const MediaItem favourite = liveChannels(1).first();
    if (!root_->state().favorites().isFavorite(favourite.id))
      runTask(root_->state().favorites().toggle(favourite));
    for (const PageDoor& door : doors) {
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Select}) {
        for (const int repeats : {0, 3}) {
          SCOPED_TRACE(std::string(door.name) + " key " + std::to_string(key) + " repeats " +
                       std::to_string(repeats));
          router.go(QLatin1String(door.from));
          QWidget* control = nullptr;
          ASSERT_TRUE(spinUntil([&] {
            if (QLatin1String(door.from) == QLatin1String("/home")) {
              auto* hub = qobject_cast<HomeHubScreen*>(router.branchPage(0));
              control = hub ? hub->doorTile(0) : nullptr;
            } else if (auto* shell = window_->findChild<MainShell*>(); shell && shell->rail()) {
              control = shell->rail()->findChild<QWidget*>(
                  QStringLiteral("railTab%1").arg(door.toBranch == 1 ? 0 : 3));
            }
            return control && control->isVisible();
          }));
          // The window's focus widget: a window that lost its activation meanwhile gets it back
          // with the key, as the app's window does where no window manager hands it over.
          control->setFocus(Qt::OtherFocusReason);
          ASSERT_EQ(window_->focusWidget(), control);

          // Held until the new page has put the focus on its first control.
          windowKey(window_.get(), QEvent::KeyPress, key);
          ASSERT_TRUE(spinUntil([&] {
            QWidget* page = router.branchPage(door.toBranch);
            QWidget* focused = QApplication::focusWidget();
            return router.currentRoutePath() == QLatin1String(door.to) && page && focused &&
                   page->isAncestorOf(focused) && focused->isVisible();
          }));
          for (int i = 0; i < repeats; ++i) {
            windowKey(window_.get(), QEvent::KeyRelease, key, true);
            windowKey(window_.get(), QEvent::KeyPress, key, true);
          }
          windowKey(window_.get(), QEvent::KeyRelease, key);
          testkit::spin(50);
          EXPECT_EQ(router.currentRoutePath(), QLatin1String(door.to));
          EXPECT_FALSE(
              router.stackLocations().join(QLatin1Char(' ')).contains(QStringLiteral("/player")));
          EXPECT_EQ(root_->playbackController().mode(), PlaybackMode::idle);
        }
      }
    }
    window_.reset();
    root_.reset();
  }
}

}  // namespace
