/*
 * Tests EngineWindow and Win32Window against a scripted platform and engine that append to one
 * shared log, so before() can check the order of window and engine events. The tests cover hiding
 * the window until the first frame, closing and exit codes, and argument passing. They also cover
 * failure at each start step, a DPI-independent minimum size, message routing between engine and
 * window, the dark title bar, and window-class registration counted across windows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_window.h"
#include "scripted_window_platform.h"

namespace orvane::runner {
namespace {

using testing::ScriptedEngine;
using testing::ScriptedWindowPlatform;

// A registrar callback that does nothing, used for every plugin slot.
void noPlugin(PluginRegistrar) {}

// Seven no-op plugins, in the order orderedPluginTable sets.
std::array<PluginEntry, 7> plugins() {
  return orderedPluginTable({noPlugin, noPlugin, noPlugin, noPlugin, noPlugin, noPlugin, noPlugin});
}

ProjectSettings project(std::vector<std::string> arguments = {}) {
  // Settings rooted at C:\app; arguments default to none.
  return *makeProjectSettings(L"C:\\app", std::move(arguments));
}

// True only if both events are logged and the first a comes before the first b; a missing event
// gives false.
bool before(const std::vector<std::string>& log, const std::string& a, const std::string& b) {
  auto ia = std::find(log.begin(), log.end(), a);
  auto ib = std::find(log.begin(), log.end(), b);
  return ia != log.end() && ib != log.end() && ia < ib;
}

// Both fakes write to the same log, which lets before() order platform events against engine
// events.
struct EngineWindowTest : ::testing::Test {
  std::vector<std::string> log;
  ScriptedWindowPlatform platform{log};
  ScriptedEngine engine{log};
};

// The view controller is sized to the client area, and the view's native window becomes the child
// that fills it and takes focus. The top window is shown only once the engine draws its first
// frame.
TEST_F(EngineWindowTest, HiddenUntilTheFirstFrameThenShown) {
  EngineWindow window(platform, engine, project(), plugins());
  ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  NativeWindow top = window.windowHandle();

  EXPECT_FALSE(platform.visible[top]);
  EXPECT_EQ(engine.controllerWidth, platform.client.width);
  EXPECT_EQ(engine.controllerHeight, platform.client.height);
  EXPECT_EQ(window.childWindow(), engine.viewWindow);
  EXPECT_EQ(platform.childRects[engine.viewWindow], platform.client);
  EXPECT_EQ(platform.focused, engine.viewWindow);
  // A redraw is asked for only after the window exists.
  EXPECT_TRUE(before(log, "window created", "redraw"));

  engine.drawFrame();
  EXPECT_TRUE(platform.visible[top]);
}

// 0x100 is the first handle the scripted platform gives out, so destroying it closes the top
// window inside the loop. The engine is shut down right there, exactly once; then quit is posted
// and the loop ends with exit code 0.
TEST_F(EngineWindowTest, CloseEndsTheLoopWithExitZeroAfterTheEngineShutDown) {
  engine.failController = false;
  platform.loopBody = [&] {
    engine.drawFrame();
    const NativeWindow top = reinterpret_cast<NativeWindow>(0x100);
    platform.destroyWindow(top);  // what closing the window does
    EXPECT_FALSE(engine.engineAlive);
  };
  EXPECT_EQ(RunEngineWindow(platform, engine, project(), plugins()), 0);
  EXPECT_TRUE(before(log, "shown", "engine shut down"));
  EXPECT_TRUE(before(log, "engine shut down", "quit posted"));
  EXPECT_TRUE(before(log, "quit posted", "loop ended"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "engine shut down"), 1);
}

// With no entry arguments the engine gets a count of 0 and a null array. Given arguments arrive
// unchanged, so one holding a space stays whole.
TEST_F(EngineWindowTest, ArgumentsReachTheEngineAsGivenAndNoneAsAnEmptyArray) {
  {
    EngineWindow window(platform, engine, project(), plugins());
    ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
    EXPECT_EQ(engine.receivedArgumentCount, 0);
    EXPECT_TRUE(engine.receivedNullArray);
  }
  EngineWindow window(platform, engine, project({"x", "y", "a b"}), plugins());
  ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  EXPECT_EQ(engine.receivedArguments, (std::vector<std::string>{"x", "y", "a b"}));
}

// Each start step can fail. A null view controller or a null view ends the run with exit code 1
// and frees the engine without starting the loop. A failed native window creation returns false
// before any title-bar theme is applied.
TEST_F(EngineWindowTest, FailedEngineStartEndsWithExitOne) {
  engine.failController = true;
  EXPECT_EQ(RunEngineWindow(platform, engine, project(), plugins()), 1);
  EXPECT_FALSE(engine.engineAlive);
  EXPECT_TRUE(before(log, "engine created", "engine freed"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "loop started"), 0);

  engine.failController = false;
  engine.noView = true;
  EXPECT_EQ(RunEngineWindow(platform, engine, project(), plugins()), 1);
  EXPECT_FALSE(engine.engineAlive);

  platform.failCreation = true;
  EngineWindow window(platform, engine, project(), plugins());
  EXPECT_FALSE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  EXPECT_FALSE(platform.darkTitleBar.has_value());
}

// The minimum track size stays 360 by 640 whatever the DPI, while the created rectangle scales. At
// the last DPI, 192, which is twice 96, the rectangle 80, 60, 1440, 900 becomes 160, 120, 2880,
// 1800.
TEST_F(EngineWindowTest, MinimumTrackSizeIsTheSameAtEveryDpi) {
  for (unsigned dpi : {96u, 120u, 144u, 192u}) {
    platform.dpi = dpi;
    EngineWindow window(platform, engine, project(), plugins());
    ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
    // Cleared first, so each DPI's values come from its own message.
    platform.minTrackWidth = platform.minTrackHeight = 0;
    platform.send(window.windowHandle(), message::kGetMinMaxInfo);
    EXPECT_EQ(platform.minTrackWidth, 360) << dpi;
    EXPECT_EQ(platform.minTrackHeight, 640) << dpi;
  }
  EXPECT_EQ(platform.createdRect, (WindowRect{160, 120, 2880, 1800}));
}

// A message the engine consumes returns the engine's result, 42, and skips the window's own
// handling. When not consumed, kSize resizes the child to the client area, activation refocuses
// the view, a font change reloads fonts, a DPI change applies the suggested rect, and anything
// else goes to the default procedure.
TEST_F(EngineWindowTest, MessagesGoToTheEngineFirstThenToTheWindow) {
  EngineWindow window(platform, engine, project(), plugins());
  ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  NativeWindow top = window.windowHandle();

  engine.consumedMessages = {message::kSize};
  platform.client = {0, 0, 800, 700};
  EXPECT_EQ(platform.send(top, message::kSize), 42);
  EXPECT_NE(platform.childRects[engine.viewWindow], platform.client);

  engine.consumedMessages.clear();
  EXPECT_EQ(platform.send(top, message::kSize), 0);
  EXPECT_EQ(platform.childRects[engine.viewWindow], platform.client);

  platform.focused = nullptr;
  platform.send(top, message::kActivate);
  EXPECT_EQ(platform.focused, engine.viewWindow);

  platform.send(top, message::kFontChange);
  EXPECT_EQ(std::count(log.begin(), log.end(), "fonts reloaded"), 1);

  platform.send(top, message::kDpiChanged);
  EXPECT_EQ(log.back(), "suggested rect");
  EXPECT_EQ(platform.send(top, 0x0400), 7);  // anything else: the default procedure
}

// A theme value of 0 gives a dark title bar and 1 a light one, both on creation and on each
// colorization change; with no value the title bar is left untouched.
TEST_F(EngineWindowTest, TitleBarFollowsTheThemeValueAndItsChanges) {
  platform.lightThemeValue = 0;
  Win32Window window(platform);
  ASSERT_TRUE(window.CreateNativeWindow(L"t", 0, 0, 400, 700));
  EXPECT_EQ(platform.darkTitleBar, std::optional<bool>(true));

  platform.lightThemeValue = 1;
  platform.send(window.windowHandle(), message::kDwmColorizationColorChanged);
  EXPECT_EQ(platform.darkTitleBar, std::optional<bool>(false));

  platform.lightThemeValue.reset();
  platform.darkTitleBar.reset();
  platform.send(window.windowHandle(), message::kDwmColorizationColorChanged);
  EXPECT_FALSE(platform.darkTitleBar.has_value());
}

// The class is registered once however many windows exist, and liveWindowCount counts objects, not
// created windows. The class is unregistered only when the last object is destroyed, and a later
// window registers it again.
TEST_F(EngineWindowTest, ClassIsRegisteredOnceAndDroppedWithTheLastWindow) {
  const auto registrations = [&] { return std::count(log.begin(), log.end(), "register class"); };
  {
    Win32Window first(platform);
    Win32Window second(platform);
    EXPECT_EQ(Win32Window::liveWindowCount(), 2);
    ASSERT_TRUE(first.CreateNativeWindow(L"a", 0, 0, 400, 700));
    ASSERT_TRUE(second.CreateNativeWindow(L"b", 0, 0, 400, 700));
    EXPECT_EQ(registrations(), 1);
    EXPECT_TRUE(Win32Window::windowClassRegistered());

    // Closing without the quit flag destroys the window but leaves the loop running.
    platform.destroyWindow(first.windowHandle());
    EXPECT_EQ(first.windowHandle(), nullptr);
    EXPECT_FALSE(platform.quitPosted);
    EXPECT_TRUE(Win32Window::windowClassRegistered());
  }
  EXPECT_EQ(Win32Window::liveWindowCount(), 0);
  EXPECT_FALSE(Win32Window::windowClassRegistered());
  EXPECT_EQ(log.back(), "unregister class");

  Win32Window later(platform);
  ASSERT_TRUE(later.CreateNativeWindow(L"c", 0, 0, 400, 700));
  EXPECT_EQ(registrations(), 2);
}

// Creating again destroys the first window and shuts the engine down once, and the engine comes
// back up for the new window.
TEST_F(EngineWindowTest, SecondCreationReplacesTheFirstWindow) {
  EngineWindow window(platform, engine, project(), plugins());
  ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  NativeWindow first = window.windowHandle();
  ASSERT_TRUE(window.CreateNativeWindow(L"Orvane", 80, 60, 1440, 900));
  EXPECT_NE(window.windowHandle(), first);
  EXPECT_FALSE(platform.visible.contains(first));
  EXPECT_EQ(std::count(log.begin(), log.end(), "engine shut down"), 1);
  EXPECT_TRUE(engine.engineAlive);
}

}  // namespace
}  // namespace orvane::runner
