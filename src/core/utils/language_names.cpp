#include "core/utils/language_names.h"

#include <QLocale>

#include <unicode/uloc.h>

namespace orvane {

QString languageName(QStringView code, const QString& viewerLanguage) {
  // A tag's first part is its language ("pt-BR", "en_US").
  qsizetype end = 0;
  while (end < code.size() && code[end] != u'-' && code[end] != u'_') ++end;
  const QString primary = code.first(end).trimmed().toString().toLower();
  if (primary.isEmpty()) return {};
  // Two- and three-letter codes alike, the bibliographic forms ("ger", "fre") included.
  const QLocale::Language language = QLocale::codeToLanguage(primary);
  if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
  QString known = QLocale::languageToCode(language, QLocale::ISO639Part1);
  if (known.isEmpty()) known = QLocale::languageToCode(language);
  const QByteArray locale = known.toLatin1();
  const QByteArray viewer =
      (viewerLanguage.isEmpty() ? QStringLiteral("en") : viewerLanguage).toLatin1();
  UChar name[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      uloc_getDisplayLanguage(locale.constData(), viewer.constData(), name, 128, &status);
  // Without a name of its own, the locale data gives the code back.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return {};
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
  return text.compare(known, Qt::CaseInsensitive) == 0 ? QString() : text;
}

}  // namespace orvane
