#include "ui/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace orvane {

ToolkitTexts::~ToolkitTexts() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void ToolkitTexts::use(const QString& language) {
  const bool known = language == QLatin1String("tr") || language == QLatin1String("en") ||
                     language == QLatin1String("de") || language == QLatin1String("ar");
  const QString wanted = known ? language : QStringLiteral("tr");
  if (translator_ && wanted == language_) return;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_ = std::make_unique<QTranslator>();
  language_ = wanted;
  if (translator_->load(QLocale(wanted), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator_.get());
}

}  // namespace orvane
