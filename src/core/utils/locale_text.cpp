/*
 * Formats whole percentages with ICU's percent style for the locale's name, and falls back to Qt's
 * number followed by the locale's percent sign when ICU fails. The left-to-right variant removes
 * bidi controls from that text and, for right-to-left locales, reverses the order of the parts
 * around the digit run.
 */
#include "core/utils/locale_text.h"

#include <unicode/unum.h>

#include <memory>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

struct FormatCloser {
  void operator()(UNumberFormat* format) const { unum_close(format); }
};

// The locale's percent pattern; the bare number followed by the locale's sign when the locale
// data cannot say more.
QString formatPercent(int percent, const QLocale& locale) {
  const QByteArray name = locale.name().toLatin1();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, FormatCloser> format(
      unum_open(UNUM_PERCENT, nullptr, 0, name.constData(), nullptr, &status));
  if (U_SUCCESS(status) && format) {
    UChar out[64];
    // The percent style multiplies by 100, so 36 is passed as 0.36 to give "36%".
    const int32_t length = unum_formatDouble(format.get(), percent / 100.0, out, 64, nullptr, &status);
    // A length of 64 or more means the buffer cut the text off, so the fallback is used instead.
    if (U_SUCCESS(status) && length > 0 && length < 64)
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), length);
  }
  return locale.toString(percent) + locale.percent();
}

}  // namespace

QLocale localeOfLanguage(const QString& language) {
  return language.isEmpty() ? QLocale::system() : QLocale(language);
}

QString percentText(int percent, const QLocale& locale) { return formatPercent(percent, locale); }

QString percentTextLeftToRight(int percent, const QLocale& locale) {
  const QString text = withoutBidiControls(formatPercent(percent, locale));
  if (locale.textDirection() != Qt::RightToLeft) return text;
  qsizetype first = 0;
  while (first < text.size() && !text.at(first).isDigit()) ++first;
  qsizetype end = first;
  while (end < text.size() && text.at(end).isDigit()) ++end;
  // "٣٦٪" has first 0 and end 2 and becomes "٪٣٦"; "%36" has first 1 and end 3 and becomes "36%".
  // The digits keep their own order.
  return text.mid(end) + text.mid(first, end - first) + text.left(first);
}

}  // namespace orvane
