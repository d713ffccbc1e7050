/*
 * Keeps the translation table for the locale setting's language, rebuilding it only when the
 * setting's value differs from the language last used.
 */
#include "state/l10n_provider.h"

#include "state/setting_controllers.h"

namespace orvane {

L10nProvider::L10nProvider(LocaleController& locale, I18nMaps maps, QObject* parent)
    : QObject(parent), locale_(locale), maps_(std::move(maps)) {
  connect(&locale_, &SettingNotifier::valueChanged, this, &L10nProvider::recompute);
  language_ = locale_.state();
  l10n_ = L10n::forLanguage(maps_, language_);
}

void L10nProvider::recompute() {
  // A notification that leaves the language unchanged emits nothing.
  if (locale_.state() == language_) return;
  language_ = locale_.state();
  l10n_ = L10n::forLanguage(maps_, language_);
  Q_EMIT l10nChanged();
}

}  // namespace orvane
