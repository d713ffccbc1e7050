#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace orvane {

using TranslationTable = QHash<QString, QString>;
// Language code ("en", "tr", "de", "ar") to its table.
using I18nMaps = QHash<QString, TranslationTable>;

// Translation lookup in the table of one language; a missing key shows as the key itself.
// Immutable: a change of language makes a new L10n.
class L10n {
 public:
  L10n() : strings_(std::make_shared<const TranslationTable>()) {}
  explicit L10n(TranslationTable strings, QString language = {})
      : strings_(std::make_shared<const TranslationTable>(std::move(strings))),
        language_(std::move(language)) {}

  QString t(const QString& key) const {
    const auto it = strings_->constFind(key);
    return it == strings_->cend() ? key : *it;
  }
  QString operator()(const QString& key) const { return t(key); }
  const TranslationTable& strings() const { return *strings_; }
  // The code of the language whose table this is ("tr", "en", ...); empty when none.
  const QString& language() const { return language_; }
  // The text in upper case by this language's rules ("Profil" is "PROFİL" in Turkish).
  QString upper(const QString& text) const;
  // The language's locale, for the numbers and dates a text holds; the C locale without one.
  QLocale locale() const { return language_.isEmpty() ? QLocale::c() : QLocale(language_); }
  // A count as the language writes it ("1.234" in German, Arabic-Indic digits in Arabic).
  QString number(qint64 value) const { return locale().toString(value); }
  // A text made of digits (a time, a date, a span) with them in the language's own digits:
  // Arabic-Indic in Arabic, unchanged elsewhere.
  QString digits(QString text) const;
  // The text of `key` for a count of `n`, `placeholder` replaced by the number: the table's form
  // of the key for the language's plural category of `n` ("key_one", "key_two", "key_few",
  // "key_many", "key_zero") where it has one, else the key's own text (the general form).
  QString counted(const QString& key, qint64 n,
                  QLatin1String placeholder = QLatin1String("{n}")) const;
  // Arabic is written right to left.
  bool isRightToLeft() const { return language_ == QLatin1String("ar"); }
  // A sentence composed in this language (a text with facts or names put in) as it must be
  // drawn: in a right-to-left language a right-to-left mark at each end keeps the full stop after
  // the last word and a left-to-right name at its start from turning the line around; other
  // languages get the text as it is.
  QString directed(const QString& text) const;

  // The table for a language code: its own, else English, else empty.
  static L10n forLanguage(const I18nMaps& maps, const QString& code);

 private:
  std::shared_ptr<const TranslationTable> strings_;
  QString language_;
};

// Loads the four packaged tables. German and Arabic are completed from English; Turkish is taken
// as it stands. An Arabic text that starts with a Latin word gets a right-to-left mark in front,
// so that it reads right to left wherever it is shown. A missing table or a value that is not a
// text fails the whole load.
QCoro::Task<I18nMaps> loadI18nMaps(QString folder = QStringLiteral(":/assets/i18n"));

// Decodes one table: a flat JSON object of texts. Throws std::runtime_error otherwise.
TranslationTable parseTranslationTable(const QByteArray& json);

// The four packaged tables read at once, for a part that needs them before or without the
// boot's own load (the phone portal's page); completed as loadI18nMaps completes them.
I18nMaps readI18nMaps(const QString& folder = QStringLiteral(":/assets/i18n"));

}  // namespace orvane
