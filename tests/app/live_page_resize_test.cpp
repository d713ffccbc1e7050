#include <gtest/gtest.h>

#include <cmath>

#include "app_window_fixture.h"
#include "features/live/live_screen.h"
#include "features/live/live_tv_browse.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/layout/tv_browse_metrics.h"
#include "ui/tv_country_rail.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class LivePageResizeTest : public AppWindowTest {};

// In the app's own window, whose content reads its size from the app's metrics, the live page
// lays itself out for the size the window has after each resize, never the one before.
TEST_F(LivePageResizeTest, TheLivePageFollowsEveryResizeOfTheAppWindow) {
  AppRouter& router = openApp(QSize(640, 480));
  router.go(QStringLiteral("/live"));
  auto* page = qobject_cast<LiveScreen*>(router.branchPage(1));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(testkit::spinUntil([&] { return page->browse() && page->browse()->isVisible(); }));
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(640, 480), QSize(1920, 1080),
                           QSize(1280, 720)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    window_->resize(size);
    testkit::spin(30);
    ASSERT_EQ(window_->size(), size);
    LiveTvBrowse* browse = page->browse();
    const TvBrowseMetrics want = TvBrowseMetrics::fromSize(QSizeF(size));
    EXPECT_EQ(browse->metrics(), want);
    EXPECT_EQ(browse->rail()->width(), int(std::round(want.railWidth)));
    EXPECT_DOUBLE_EQ(browse->pane()->list()->cellRect(0).height(), want.rowHeight);
  }
}

}  // namespace
