/*
 * Test doubles for the window runner. ScriptedWindowPlatform hands out numbered handles and
 * delivers creation, destruction and every sent message synchronously through
 * Win32Window::WindowProcedure, recording effects in public fields and the shared log.
 * ScriptedEngine uses the addresses of its own ints as handles, records what it is given, consumes
 * only the messages a test lists, and fires its next-frame callback only when drawFrame() is
 * called. Both push to the same log, so tests can order platform events against engine events.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_api.h"
#include "win32_window.h"

namespace orvane::runner::testing {

// A window platform driven by hand: windows are numbered handles, creation and destruction
// deliver their messages through Win32Window::WindowProcedure as the system would, and every
// visible effect is recorded in one shared event log.
class ScriptedWindowPlatform : public WindowPlatform {
 public:
  explicit ScriptedWindowPlatform(std::vector<std::string>& log) : log_(log) {}

  // Returned by monitorDpiAt for any point.
  unsigned dpi = 96;
  // When set, createWindow records the rect and then returns a null handle.
  bool failCreation = false;
  // What appsUseLightTheme reports; empty means no value.
  std::optional<std::uint32_t> lightThemeValue;
  // Returned as the client area of every window.
  WindowRect client{0, 0, 1424, 861};
  WindowRect createdRect;
  std::map<NativeWindow, bool> visible;
  std::map<NativeWindow, WindowRect> childRects;
  NativeWindow focused = nullptr;
  // The last value passed to setDarkTitleBar; it stays empty if that is never called.
  std::optional<bool> darkTitleBar;
  int minTrackWidth = 0;
  int minTrackHeight = 0;
  std::function<void()> loopBody;  // runs inside runMessageLoop
  bool quitPosted = false;

  // Calls the window procedure directly and synchronously with this platform, returning its
  // result.
  MessageResult send(NativeWindow window, unsigned message, WParam w = 0, LParam l = 0) {
    return Win32Window::WindowProcedure(*this, window, message, w, l);
  }

  void registerWindowClass() override { log_.push_back("register class"); }
  void unregisterWindowClass() override { log_.push_back("unregister class"); }
  unsigned monitorDpiAt(int, int) override { return dpi; }
  // Handles count up from 0x100, one per window. kNcCreate carries the owner as its lparam, which
  // creationParameter casts back, so the procedure can link the handle to its Win32Window before
  // the window is logged as created.
  NativeWindow createWindow(const std::wstring&, const WindowRect& rect,
                            Win32Window* owner) override {
    createdRect = rect;
    if (failCreation) return nullptr;
    NativeWindow window = reinterpret_cast<NativeWindow>(nextHandle_++);
    visible[window] = false;
    send(window, message::kNcCreate, 0, reinterpret_cast<LParam>(owner));
    log_.push_back("window created");
    return window;
  }
  // kDestroy is sent while the handle's user data is still present, so the procedure can still
  // reach the owning window; only then are its entries dropped.
  void destroyWindow(NativeWindow window) override {
    send(window, message::kDestroy);
    userData_.erase(window);
    visible.erase(window);
    log_.push_back("window destroyed");
  }
  WindowRect clientArea(NativeWindow) override { return client; }
  void setParent(NativeWindow, NativeWindow) override {}
  void moveWindow(NativeWindow window, const WindowRect& rect) override {
    childRects[window] = rect;
  }
  void setFocus(NativeWindow window) override { focused = window; }
  void showNormal(NativeWindow window) override {
    visible[window] = true;
    log_.push_back("shown");
  }
  void postQuit(int) override {
    quitPosted = true;
    log_.push_back("quit posted");
  }
  // 7 marks the default path, so tests can tell it apart from handled messages.
  MessageResult defaultProcedure(NativeWindow, unsigned, WParam, LParam) override { return 7; }
  // Unknown or destroyed handles give nullptr.
  Win32Window* userData(NativeWindow window) override {
    auto it = userData_.find(window);
    return it == userData_.end() ? nullptr : it->second;
  }
  void setUserData(NativeWindow window, Win32Window* owner) override { userData_[window] = owner; }
  Win32Window* creationParameter(LParam lparam) override {
    return reinterpret_cast<Win32Window*>(lparam);
  }
  void enableNonClientDpiScaling(NativeWindow) override {}
  void setMinimumTrackSize(LParam, int width, int height) override {
    minTrackWidth = width;
    minTrackHeight = height;
  }
  void applySuggestedRect(NativeWindow, LParam) override { log_.push_back("suggested rect"); }
  std::optional<std::uint32_t> appsUseLightTheme() override { return lightThemeValue; }
  void setDarkTitleBar(NativeWindow, bool dark) override { darkTitleBar = dark; }
  // Runs loopBody once, if set, and returns 0 whether or not quit was posted; the log records
  // which.
  int runMessageLoop() override {
    log_.push_back("loop started");
    if (loopBody) loopBody();
    log_.push_back(quitPosted ? "loop ended" : "loop ended without quit");
    return 0;
  }

 private:
  std::vector<std::string>& log_;
  std::map<NativeWindow, Win32Window*> userData_;
  std::uintptr_t nextHandle_ = 0x100;
};

// An engine whose handles are markers; it draws nothing and fires the next-frame callback only
// when the test says a frame was drawn.
class ScriptedEngine : public EngineApi {
 public:
  explicit ScriptedEngine(std::vector<std::string>& log) : log_(log) {}

  // When set, createViewController returns null.
  bool failController = false;
  // When set, controllerView returns null.
  bool noView = false;
  // Names for which pluginRegistrar returns null.
  std::set<std::string> missingRegistrars;
  std::vector<std::string> registrarRequests;
  std::vector<std::string> receivedArguments;
  // Stays -1 until createEngine has run.
  int receivedArgumentCount = -1;
  bool receivedNullArray = false;
  int controllerWidth = 0;
  int controllerHeight = 0;
  bool engineAlive = false;
  // Messages that handleTopLevelMessage consumes, answering 42.
  std::set<unsigned> consumedMessages;
  // A marker handle for the view's native window.
  NativeWindow viewWindow = reinterpret_cast<NativeWindow>(0x9000);

  // Clears the stored callback before calling it, so each registration fires at most once; with
  // none stored it does nothing.
  void drawFrame() {
    if (!callback_) return;
    auto callback = std::exchange(callback_, nullptr);
    callback(userData_);
  }

  // Builds the engine's argument array from the project's entry arguments, then records its count,
  // whether its data pointer is null, and a copy of its strings.
  EngineHandle createEngine(const ProjectSettings& project) override {
    EngineArgumentArray arguments(project.entryArguments);
    receivedArgumentCount = arguments.count();
    receivedNullArray = arguments.data() == nullptr;
    receivedArguments.assign(arguments.data(), arguments.data() + arguments.count());
    engineAlive = true;
    log_.push_back("engine created");
    return &engine_;
  }
  // Records the requested size even when failing.
  ViewControllerHandle createViewController(int width, int height, EngineHandle) override {
    controllerWidth = width;
    controllerHeight = height;
    return failController ? nullptr : &controller_;
  }
  ViewHandle controllerView(ViewControllerHandle) override { return noView ? nullptr : &view_; }
  NativeWindow viewNativeWindow(ViewHandle) override { return viewWindow; }
  PluginRegistrar pluginRegistrar(EngineHandle, const char* name) override {
    registrarRequests.emplace_back(name);
    return missingRegistrars.contains(name) ? nullptr : &registrar_;
  }
  void setNextFrameCallback(EngineHandle, NextFrameCallback callback, void* userData) override {
    callback_ = callback;
    userData_ = userData;
  }
  void forceRedraw(ViewControllerHandle) override { log_.push_back("redraw"); }
  bool handleTopLevelMessage(ViewControllerHandle, NativeWindow, unsigned message, WParam, LParam,
                             MessageResult* result) override {
    if (!consumedMessages.contains(message)) return false;
    *result = 42;
    return true;
  }
  void reloadSystemFonts(EngineHandle) override { log_.push_back("fonts reloaded"); }
  // Both teardown calls clear engineAlive; the log shows which one ran.
  void destroyViewController(ViewControllerHandle) override {
    engineAlive = false;
    log_.push_back("engine shut down");
  }
  void destroyEngine(EngineHandle) override {
    engineAlive = false;
    log_.push_back("engine freed");
  }

 private:
  std::vector<std::string>& log_;
  NextFrameCallback callback_ = nullptr;
  void* userData_ = nullptr;
  // Their addresses serve as the engine, controller, view and registrar handles.
  int engine_ = 0, controller_ = 0, view_ = 0, registrar_ = 0;
};

}  // namespace orvane::runner::testing
