#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

#include "core/utils/l10n.h"

namespace orvane {

// The toolkit's own texts (the standard Cancel and OK of dialogs, the file dialog's columns, the
// back button's tooltip) and its default locale (the dates and sizes it writes) in the app's
// language, from the toolkit's packaged translations, with the few texts those lack for a
// language (the file dialog's kinds of entry) taken from the app's own tables; Turkish for a
// language it has none of. Only texts and forms: the layout stays left to right.
class ToolkitTexts {
 public:
  ToolkitTexts();
  ~ToolkitTexts();
  ToolkitTexts(const ToolkitTexts&) = delete;
  ToolkitTexts& operator=(const ToolkitTexts&) = delete;

  // Installs the texts of `language` ("tr", "en", "de", "ar") in place of the ones before, the
  // gaps filled from `texts` (the app's table of that language), and makes its locale the
  // default one.
  void use(const QString& language, const L10n& texts);
  // The language whose texts are installed; empty before the first use.
  const QString& language() const { return language_; }

 private:
  class Gaps;
  std::unique_ptr<QTranslator> translator_;
  std::unique_ptr<Gaps> gaps_;
  QString language_;
};

}  // namespace orvane
