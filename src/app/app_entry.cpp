#include "app/app_entry.h"

#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

int loadPackagedFonts() {
  int loaded = 0;
  const QDir dir(QStringLiteral(":/fonts"));
  for (const QString& name : dir.entryList(QDir::Files)) {
    if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

void startApp(QWidget* window, const QStringList& arguments) {
  window->setProperty("orvaneArguments", arguments);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kAppBackground));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  if (!window->layout()) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
  }
}

}  // namespace orvane
