/*
 * Checks that a watcher placed on a child widget moves the shared lifecycle state to paused,
 * resumed and hidden as its top-level window is minimised, restored and hidden.
 */
#include "shared/widgets/window_lifecycle_watcher.h"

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
  // Waits until the platform window exists and is visible, so the minimise below acts on a shown
  // window.
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return window.windowHandle() && window.windowHandle()->isVisible(); }));

  // Each change is awaited by spinning the event loop, since the state need not change at the call
  // itself.
  window.showMinimized();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::paused; }));
  window.showNormal();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::resumed; }));
  window.hide();
  ASSERT_TRUE(testkit::spinUntil([&] { return lifecycle->state() == AppLifecycleState::hidden; }));
}

}  // namespace
