#pragma once

#include <QLocale>
#include <QString>

namespace orvane {

// The locale of one of the app's languages ("tr", "en", "de", "ar"): its numbers, dates and
// percent form. An empty code gives the system's.
QLocale localeOfLanguage(const QString& language);

// A whole percentage as the locale writes it, in logical order: "36%" in English, "36 %" (with
// a no-break space) in German, "%36" in Turkish, Arabic-Indic digits and sign in Arabic.
QString percentText(int percent, const QLocale& locale);

// The same text as it appears from left to right, without direction marks, for drawing one
// character at a time: a number's digits always run left to right, and in a right-to-left
// language the sign and any space before or after them change sides ("٣٦٪" shows as "٪٣٦").
QString percentTextLeftToRight(int percent, const QLocale& locale);

}  // namespace orvane
