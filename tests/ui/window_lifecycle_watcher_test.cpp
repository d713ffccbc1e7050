#include "ui/window_lifecycle_watcher.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "run_task.h"

using namespace orvane;

namespace {

TEST(WindowLifecycleWatcher, ReportsMinimisedHiddenAndShownAgain) {
  auto lifecycle = std::make_shared<AppLifecycle>();
  QWidget window;
  auto* content = new QWidget(&window);
  new WindowLifecycleWatcher(content, lifecycle);
  window.show();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return window.windowHandle() && window.windowHandle()->isVisible(); }));

  window.showMinimized();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::paused; }));
  window.showNormal();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::resumed; }));
  window.hide();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::hidden; }));
}

// Qt gives the window a new native window when the player's picture first joins it; the watcher
// follows the new one, so minimising while a film plays still pauses it.
TEST(WindowLifecycleWatcher, FollowsTheWindowWhenQtReplacesItsNativeWindow) {
  struct Window : QWidget {
    using QWidget::create;
    using QWidget::destroy;
  };
  auto lifecycle = std::make_shared<AppLifecycle>();
  Window window;
  auto* content = new QWidget(&window);
  new WindowLifecycleWatcher(content, lifecycle);
  window.show();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return window.windowHandle() && window.windowHandle()->isVisible(); }));
  const QPointer<QWindow> first = window.windowHandle();

  window.destroy();
  window.create();
  window.show();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return window.windowHandle() && window.windowHandle()->isVisible(); }));
  ASSERT_TRUE(first.isNull());  // a new window, not the old one given a new surface

  window.showMinimized();
  EXPECT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::paused; }));
  window.showNormal();
  EXPECT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::resumed; }));
}

}  // namespace
