#include "features/settings/parental_lock_flows.h"

#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "features/settings/lock_picker_view.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/transient_notice.h"

// The flows belong to the page and may outlive it while a dialog or a store is awaited: each
// copies what it uses before its first wait and never touches `this` afterwards. The gate and
// the stores are app state, which outlives every page.
//
// These flows only need to know that the right PIN was typed; none of them opens content. The
// session unlock that the PIN check grants would let every locked item through while the flow
// goes on (a picker left open, a failed store, a page closed), so it goes right after the check.

namespace orvane {

namespace {

QCoro::Task<bool> pinIsRight(QPointer<QWidget> page, ParentalGate& gate) {
  const SessionUnlockReset resetUnlock(gate.filters.parentalUnlocked);
  const bool granted = co_await askParentalPin(page, gate);
  co_return granted;
}

}  // namespace

QCoro::Task<void> ParentalLockFlows::setPin() {
  const QPointer<QWidget> page = page_;
  ParentalGate& gate = gate_;
  const std::shared_ptr<AppStorage> storage = gate.storage;
  const bool hasPin = co_await storage->profiles().hasParentalPin();
  if (!page) co_return;
  if (!hasPin) {
    co_await promptNewParentalPin(page, gate);
    co_return;
  }
  const bool granted = co_await pinIsRight(page, gate);
  if (!granted || !page) co_return;
  co_await promptNewParentalPin(page, gate);
}

QCoro::Task<void> ParentalLockFlows::setAdultLock(bool enabled) {
  const ParentalLockStores stores = stores_;
  if (enabled == stores.filters.lockAdult.state()) co_return;
  const bool granted = co_await pinIsRight(page_, gate_);
  if (!granted) co_return;
  co_await applyAdultLockState(stores, enabled);
}

QCoro::Task<void> ParentalLockFlows::setHideAdult(bool hide) {
  const ParentalLockStores stores = stores_;
  if (hide == stores.filters.hideAdult.state()) co_return;
  const bool granted = co_await pinIsRight(page_, gate_);
  if (!granted) co_return;
  co_await applyHideAdult(stores, hide);
}

QCoro::Task<void> ParentalLockFlows::manageLocks() {
  const QPointer<QWidget> page = page_;
  ParentalGate& gate = gate_;
  const ParentalLockStores stores = stores_;
  const bool granted = co_await pinIsRight(page, gate);
  if (!granted || !page) co_return;
  const L10n l10n = gate.l10n.state();
  const std::optional<CatalogSnapshot> catalog = stores.currentCatalog();
  QList<LockPickerSection> sections = lockPickerSections(
      catalog, l10n, stores.filters.lockAdult.state(), stores.filters.lockedCategories.state(),
      stores.channelLocksShown(catalog));
  if (sections.isEmpty()) {
    TransientNotice::showIn(page, l10n.t(QStringLiteral("select_category")));
    co_return;
  }
  LockPickerView::SaveStep onSave =
      [stores, catalog, initial = initialLockChoice(sections)](LockPickerResult result) {
        return saveLockChoice(stores, catalog, initial, std::move(result));
      };
  co_await showLockPicker(page, l10n, l10n.t(QStringLiteral("locked_content")),
                          l10n.t(QStringLiteral("locked_content_hint")), std::move(sections),
                          std::move(onSave));
}

}  // namespace orvane
