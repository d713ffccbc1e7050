#include "ui/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace orvane {

namespace {

struct GapKey {
  const char* context;
  const char* source;
  const char* key;
};

// Texts of the file dialog that the packaged Turkish and Arabic translations leave in English.
constexpr GapKey kGaps[] = {
    {"QAbstractFileIconProvider", "Folder", "toolkit_folder"},
    {"QAbstractFileIconProvider", "Drive", "toolkit_drive"},
    {"QAbstractFileIconProvider", "File", "toolkit_file"},
    {"QAbstractFileIconProvider", "Unknown", "toolkit_unknown"},
};

}  // namespace

// Answers the texts of kGaps from the app's table. Installed before the packaged translations,
// which the toolkit asks first: it answers only where those have no text.
class ToolkitTexts::Gaps : public QTranslator {
 public:
  explicit Gaps(L10n texts) : texts_(std::move(texts)) {}

  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !source) return {};
    for (const GapKey& gap : kGaps) {
      if (std::strcmp(gap.context, context) != 0 || std::strcmp(gap.source, source) != 0) continue;
      const QString key = QString::fromLatin1(gap.key);
      const QString text = texts_.t(key);
      return text == key ? QString() : text;
    }
    return {};
  }
  bool isEmpty() const override { return false; }

 private:
  L10n texts_;
};

ToolkitTexts::ToolkitTexts() = default;

ToolkitTexts::~ToolkitTexts() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  if (gaps_) QCoreApplication::removeTranslator(gaps_.get());
}

void ToolkitTexts::use(const QString& language, const L10n& texts) {
  const bool known = language == QLatin1String("tr") || language == QLatin1String("en") ||
                     language == QLatin1String("de") || language == QLatin1String("ar");
  const QString wanted = known ? language : QStringLiteral("tr");
  if (translator_ && wanted == language_) return;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  if (gaps_) QCoreApplication::removeTranslator(gaps_.get());
  language_ = wanted;
  const QLocale locale(wanted);
  // Dialogs and the file model write dates and numbers in the default locale.
  QLocale::setDefault(locale);
  gaps_ = std::make_unique<Gaps>(texts);
  QCoreApplication::installTranslator(gaps_.get());
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator_.get());
}

}  // namespace orvane
