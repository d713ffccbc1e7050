#include "core/utils/l10n.h"

#include <QFile>
#include <QTimer>

#include <QCoroTimer>

#include <boost/json.hpp>

#include "core/utils/text_rules.h"

#include <stdexcept>

namespace orvane {

L10n L10n::forLanguage(const I18nMaps& maps, const QString& code) {
  if (const auto it = maps.constFind(code); it != maps.cend()) return L10n(*it, code);
  const QString english = QStringLiteral("en");
  if (const auto it = maps.constFind(english); it != maps.cend()) return L10n(*it, english);
  return L10n();
}

QString L10n::upper(const QString& text) const { return upperCaseIn(text, language_); }

QString L10n::digits(QString text) const {
  const QString zero = locale().zeroDigit();
  if (zero.size() != 1 || zero.at(0) == u'0') return text;
  const char16_t base = zero.at(0).unicode();
  for (QChar& c : text)
    if (c >= u'0' && c <= u'9') c = QChar(char16_t(base + (c.unicode() - u'0')));
  return text;
}

namespace {

// The plural category of a whole count in a language, by the CLDR rules of the four languages.
// Turkish, English and German tell one from the rest; a Turkish noun stays singular after every
// number, so its two forms read alike.
const char* pluralCategory(const QString& language, qint64 n) {
  if (language == QLatin1String("ar")) {
    const qint64 rest = n % 100;
    if (n == 0) return "zero";
    if (n == 1) return "one";
    if (n == 2) return "two";
    if (rest >= 3 && rest <= 10) return "few";
    if (rest >= 11 && rest <= 99) return "many";
    return "other";
  }
  return n == 1 ? "one" : "other";
}

}  // namespace

QString L10n::counted(const QString& key, qint64 n, QLatin1String placeholder) const {
  const auto form = strings_->constFind(key + u'_' + QLatin1String(pluralCategory(language_, n)));
  QString text = form != strings_->cend() ? *form : t(key);
  return text.replace(placeholder, number(n));
}

QString L10n::directed(const QString& text) const {
  if (!isRightToLeft() || text.isEmpty()) return text;
  const QChar mark(0x200F);
  return mark + text + mark;
}

TranslationTable parseTranslationTable(const QByteArray& json) {
  boost::system::error_code ec;
  const boost::json::value value =
      boost::json::parse(boost::json::string_view(json.constData(), json.size()), ec);
  if (ec || !value.is_object()) throw std::runtime_error("translation table is not a JSON object");
  TranslationTable table;
  const auto& object = value.get_object();
  table.reserve(static_cast<qsizetype>(object.size()));
  for (const auto& member : object) {
    if (!member.value().is_string())
      throw std::runtime_error("translation table holds a value that is not a text");
    const auto& key = member.key();
    const auto& text = member.value().get_string();
    table.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                 QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  return table;
}

namespace {

const char* const kCodes[] = {"en", "tr", "de", "ar"};

QHash<QString, QByteArray> readTableFiles(const QString& folder) {
  QHash<QString, QByteArray> texts;
  for (const char* code : kCodes) {
    QFile file(folder + QLatin1Char('/') + QLatin1String(code) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("translation table missing: " + std::string(code));
    texts.insert(QLatin1String(code), file.readAll());
  }
  return texts;
}

// German and Arabic are completed from English; Turkish stands as it is.
void completeFromEnglish(I18nMaps& maps) {
  const TranslationTable english = maps.value(QStringLiteral("en"));
  for (const char* code : {"de", "ar"}) {
    TranslationTable merged = english;
    const TranslationTable own = maps.value(QLatin1String(code));
    for (auto it = own.cbegin(); it != own.cend(); ++it) merged.insert(it.key(), it.value());
    maps.insert(QLatin1String(code), std::move(merged));
  }
}

// Whether a text holds right-to-left words yet starts (before any of them) with a left-to-right
// one: the product's name, a format, a placeholder for a value.
bool startsAgainstRightToLeft(const QString& text) {
  bool leftFirst = false;
  for (const QChar c : text) {
    switch (c.direction()) {
      case QChar::DirL:
        leftFirst = true;
        break;
      case QChar::DirR:
      case QChar::DirAL:
        return leftFirst;
      default:
        break;
    }
  }
  return false;
}

// An Arabic sentence whose first word is Latin ("Orvane …") would be laid out left to right,
// its full stop drawn at its start: a right-to-left mark in front gives the paragraph the
// language's direction wherever the text is shown.
void markRightToLeftParagraphs(I18nMaps& maps) {
  auto it = maps.find(QStringLiteral("ar"));
  if (it == maps.end()) return;
  for (auto text = it->begin(); text != it->end(); ++text)
    if (startsAgainstRightToLeft(*text)) text->prepend(QChar(0x200F));
}

}  // namespace

QCoro::Task<I18nMaps> loadI18nMaps(QString folder) {
  const QHash<QString, QByteArray> texts = readTableFiles(folder);
  I18nMaps maps;
  for (const char* code : kCodes) {
    // Let the progress cover paint between tables.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    maps.insert(QLatin1String(code), parseTranslationTable(texts.value(QLatin1String(code))));
  }
  completeFromEnglish(maps);
  markRightToLeftParagraphs(maps);
  co_return maps;
}

I18nMaps readI18nMaps(const QString& folder) {
  const QHash<QString, QByteArray> texts = readTableFiles(folder);
  I18nMaps maps;
  for (const char* code : kCodes)
    maps.insert(QLatin1String(code), parseTranslationTable(texts.value(QLatin1String(code))));
  completeFromEnglish(maps);
  markRightToLeftParagraphs(maps);
  return maps;
}

}  // namespace orvane
