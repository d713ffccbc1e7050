#include "features/navigation/parental_gate.h"

#include <QWidget>

#include <QCoroSignal>

#include <tuple>

#include "core/storage/app_storage.h"
#include "core/catalog/adult_content.h"
#include "core/utils/l10n.h"
#include "core/utils/text_rules.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/catalog_providers.h"
#include "shared/providers/setting_providers.h"
#include "shared/widgets/pin_dialog.h"
#include "shared/widgets/transient_notice.h"

// ---- The gate over providers and dialogs

namespace orvane {

namespace {

L10n translations(AppScope& scope) {
  try {
    return scope.read(l10nProvider);
  } catch (...) {
    return L10n();
  }
}

void notify(const QPointer<QWidget>& context, AppScope& scope, const char* key) {
  if (context) TransientNotice::showIn(context, translations(scope).t(QString::fromLatin1(key)));
}

// Shows a PIN dialog over the context's window and waits for it to close.
QCoro::Task<std::tuple<bool, QString>> runPinDialog(QWidget* context, PinDialogTexts texts) {
  auto* dialog = new PinDialog(context, texts);
  const std::tuple<bool, QString> result = co_await qCoro(dialog, &PinDialog::closed);
  co_return result;
}

PinDialogTexts dialogTexts(AppScope& scope, const char* title, const char* confirm) {
  const L10n l10n = translations(scope);
  PinDialogTexts texts;
  texts.title = l10n.t(QString::fromLatin1(title));
  texts.hint = l10n.t(QStringLiteral("parental_pin"));
  texts.cancel = l10n.t(QStringLiteral("cancel"));
  texts.confirm = l10n.t(QString::fromLatin1(confirm));
  return texts;
}

}  // namespace

bool isMediaLockedFromRef(AppScope& scope, const MediaItem& item) {
  const CatalogController::State& state = scope.read(catalogProvider);
  std::optional<CatalogSnapshot> catalog;
  if (const CatalogSnapshot* value = state.valueOrNull()) catalog = *value;
  const QStringList lockedCategories = scope.read(lockedCategoriesProvider);
  const bool lockAdult = scope.read(lockAdultProvider);
  const bool unlocked = scope.read(parentalUnlockedProvider);
  const QStringList lockedChannels = scope.read(lockedChannelsProvider);
  const bool adultInForce = adultLockActive(allAdultCategoryIds(catalog), lockAdult,
                                            lockedCategories);
  return isMediaLocked(adultCategoryIdsFor(catalog, item.type), item, adultInForce,
                       lockedCategories, lockedChannels, unlocked);
}

QCoro::Task<bool> ensureContentUnlocked(QWidget* context, AppScope& scope, MediaItem item) {
  if (!isMediaLockedFromRef(scope, item)) co_return true;
  const bool granted = co_await askParentalPin(context, scope);
  co_return granted;
}

QCoro::Task<bool> askParentalPin(QWidget* contextWidget, AppScope& scopeRef) {
  QPointer<QWidget> context(contextWidget);
  QPointer<AppScope> scope(&scopeRef);
  std::shared_ptr<AppStorage> storage = scopeRef.read(appStorageProvider);
  if (!co_await storage->hasParentalPin()) {
    if (!context || !scope) co_return false;
    const std::optional<QString> pin = co_await promptNewParentalPin(context, *scope);
    if (!pin || pin->isEmpty()) {
      if (scope) notify(context, *scope, "pin_required_first");
      co_return false;
    }
  }
  if (!context || !scope) co_return false;
  const auto [accepted, typed] =
      co_await runPinDialog(context, dialogTexts(*scope, "enter_pin", "unlock"));
  if (!accepted || !scope) co_return false;
  if (!co_await storage->parentalPinMatches(typed)) {
    if (scope) notify(context, *scope, "wrong_pin");
    co_return false;
  }
  if (!scope) co_return false;
  scope->node(parentalUnlockedProvider).set(true);
  co_return true;
}

QCoro::Task<std::optional<QString>> promptNewParentalPin(QWidget* contextWidget,
                                                         AppScope& scopeRef) {
  QPointer<QWidget> context(contextWidget);
  if (!context) co_return std::nullopt;
  std::shared_ptr<AppStorage> storage = scopeRef.read(appStorageProvider);
  const auto [accepted, typed] =
      co_await runPinDialog(context, dialogTexts(scopeRef, "set_pin", "continue"));
  const QString pin = trimText(typed);
  if (!accepted || pin.isEmpty()) co_return std::nullopt;
  co_await storage->setParentalPin(pin);
  co_return pin;
}

SessionUnlockReset::SessionUnlockReset(AppScope& scope) : scope_(&scope) {}

SessionUnlockReset::~SessionUnlockReset() {
  if (scope_) scope_->node(parentalUnlockedProvider).set(false);
}

}  // namespace orvane
