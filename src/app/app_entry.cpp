#include "app/app_entry.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "app/app_root.h"
#include "app/boot_gate.h"
#include "core/utils/log.h"
#include "ui/focus/key_press_owner.h"
#include "ui/focus/key_repeat_filter.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

namespace {

// Without a window manager the X server sends the keys to the window under the pointer, and that
// window never hears it is active: its focus widget then takes the keys but shows no ring. A key
// for the window makes it the active one first, before the window hands the key to a widget.
class KeepWindowActive : public QObject {
 public:
  explicit KeepWindowActive(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !window_->isActiveWindow() &&
        watched == static_cast<QObject*>(window_->windowHandle())) {
      QApplication::setActiveWindow(window_);
      window_->activateWindow();
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void prepareAppWindow(QWidget* window) {
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kAppBackground));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  QPixmapCache::setCacheLimit(static_cast<int>(kImageCacheMaxBytes / 1024));
  // The window stays a plain one (the player's pictures are painted as images): composing every
  // frame of the pages through software OpenGL costs a good share of a core.
  qApp->installEventFilter(new KeepWindowActive(window));
  // A key acts only where it was pressed, on every control of the app, tiles or not.
  KeyPressOwner::ensureInstalled();
  // A held key repeats as a repeat, whichever way the window system reports it.
  KeyRepeatFilter::ensureInstalled();
}

void startApp(QWidget* window, const QStringList& arguments) {
  // Whichever program hosts the app, its log lines carry their time.
  installLogFormat();
  window->setProperty("orvaneArguments", arguments);
  // The start-up look (teal) until the preferences say otherwise.
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
  prepareAppWindow(window);
  auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new BootGate(BootSteps::defaults([](const BootResult& result) {
    StateScope::Inputs inputs;
    inputs.storage = result.storage;
    inputs.translations = result.i18n;
    return std::make_unique<AppRoot>(std::move(inputs));
  })));
}

}  // namespace orvane
