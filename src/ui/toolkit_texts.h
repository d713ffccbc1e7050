#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

namespace orvane {

// The toolkit's own texts (the standard Cancel and OK of dialogs, the back button's tooltip) in
// the app's language, from the toolkit's packaged translations; Turkish for a language it has
// none of. Only texts: the layout stays left to right whatever the language.
class ToolkitTexts {
 public:
  ToolkitTexts() = default;
  ~ToolkitTexts();
  ToolkitTexts(const ToolkitTexts&) = delete;
  ToolkitTexts& operator=(const ToolkitTexts&) = delete;

  // Installs the texts of `language` ("tr", "en", "de", "ar") in place of the ones before.
  void use(const QString& language);
  // The language whose texts are installed; empty before the first use.
  const QString& language() const { return language_; }

 private:
  std::unique_ptr<QTranslator> translator_;
  QString language_;
};

}  // namespace orvane
