/*
 * Registers every file in the :/fonts resource directory with the font database and returns how
 * many were accepted.
 */
#include "ui/theme/packaged_fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace orvane {

int loadPackagedFonts() {
  int loaded = 0;
  const QDir dir(QStringLiteral(":/fonts"));
  for (const QString& name : dir.entryList(QDir::Files)) {
    if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0) ++loaded;
  }
  return loaded;
}

}  // namespace orvane
