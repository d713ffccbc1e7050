#include "app/app_entry.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QPixmapCache>
#include <QWidget>

#include "app/app_root.h"
#include "app/boot_gate.h"
#include "shared/widgets/theme/app_theme_host.h"

namespace orvane {

void startApp(QWidget* window, const QStringList& arguments) {
  window->setProperty("orvaneArguments", arguments);
  // The start-up look (teal) until the preferences say otherwise.
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kAppBackground));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  QPixmapCache::setCacheLimit(static_cast<int>(kImageCacheMaxBytes / 1024));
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
