#pragma once

#include <QObject>

#include "core/utils/l10n.h"

namespace orvane {

class LocaleController;

// The translations of the language the locale setting holds (English when it has no table),
// made once per change of the language. `locale` must outlive this object.
class L10nProvider : public QObject {
  Q_OBJECT
 public:
  L10nProvider(LocaleController& locale, I18nMaps maps, QObject* parent = nullptr);

  const L10n& state() const { return l10n_; }
  QString t(const QString& key) const { return l10n_.t(key); }
  const I18nMaps& maps() const { return maps_; }

 Q_SIGNALS:
  void l10nChanged();

 private:
  void recompute();

  LocaleController& locale_;
  I18nMaps maps_;
  QString language_;
  L10n l10n_;
};

}  // namespace orvane
