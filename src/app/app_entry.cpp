#include "app/app_entry.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QPixmapCache>
#include <QWidget>

#include "app/boot_gate.h"
#include "app/orvane_app.h"
#include "shared/providers/app_providers.h"

namespace orvane {

void startApp(QWidget* window, const QStringList& arguments) {
  window->setProperty("orvaneArguments", arguments);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kAppBackground));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  QPixmapCache::setCacheLimit(static_cast<int>(kImageCacheMaxBytes / 1024));
  auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new BootGate(BootSteps::defaults([](AppScope& scope, const BootResult& result) {
    scope.overrideWith(sharedPrefsProvider, result.prefs);
    scope.overrideWith(appStorageProvider, result.storage);
    scope.overrideWith(i18nMapsProvider, result.i18n);
    return new OrvaneApp(scope);
  })));
}

}  // namespace orvane
