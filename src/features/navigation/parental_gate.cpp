#include "features/navigation/parental_gate.h"

#include <QWidget>

#include <map>
#include <tuple>

#include "catalog/adult_content.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"
#include "core/utils/text_rules.h"
#include "state/catalog_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/dialog_reply.h"
#include "ui/pin_dialog.h"
#include "ui/transient_notice.h"

// ---- The gate over providers and dialogs

namespace orvane {

namespace {

void notify(QWidget* context, const ParentalGate& gate, const char* key) {
  TransientNotice::showIn(context, gate.l10n.t(QString::fromLatin1(key)));
}

// Shows a PIN dialog over the context's window and waits for it to close (a dialog torn down
// with its window answers too). While `guesses` says so, the dialog makes the try wait.
QCoro::Task<std::tuple<bool, QString>> runPinDialog(QWidget* context, PinDialogTexts texts,
                                                    std::shared_ptr<PinGuessLimit> guesses = {}) {
  auto* dialog = new PinDialog(context, texts);
  if (guesses) dialog->holdWhile(guesses->clock(), [guesses] { return guesses->waitLeft(); });
  DialogReply<std::tuple<bool, QString>> answer(dialog, &PinDialog::closed);
  const std::tuple<bool, QString> result = co_await answer;
  co_return result;
}

PinDialogTexts dialogTexts(const ParentalGate& gate, const char* title, const char* confirm) {
  const L10n& l10n = gate.l10n.state();
  PinDialogTexts texts;
  texts.title = l10n.t(QString::fromLatin1(title));
  texts.hint = l10n.t(QStringLiteral("parental_pin"));
  texts.cancel = l10n.t(QStringLiteral("cancel"));
  texts.confirm = l10n.t(QString::fromLatin1(confirm));
  texts.wait = l10n.t(QStringLiteral("pin_wait"));
  texts.l10n = l10n;
  return texts;
}

// Runs a flow whose awaits are guarded by its calling screen: once the screen is gone, nothing
// more of it runs and the caller gets `gone`.
template <typename T>
QCoro::Task<T> endedWithScreen(QCoro::Task<T> flow, T gone) {
  try {
    co_return co_await std::move(flow);
  } catch (const OwnerGone&) {
  }
  co_return gone;
}

QCoro::Task<bool> askPin(QWidget* context, ParentalGate& gate) {
  const std::shared_ptr<AppStorage> storage = gate.storage;
  if (!co_await guarded(context, storage->profiles().hasParentalPin())) {
    const std::optional<QString> pin = co_await guarded(context, promptNewParentalPin(context, gate));
    if (!pin || pin->isEmpty()) {
      notify(context, gate, "pin_required_first");
      co_return false;
    }
  }
  const std::shared_ptr<PinGuessLimit> guesses = gate.guesses;
  const PinDialogTexts texts = dialogTexts(gate, "enter_pin", "unlock");
  const auto [accepted, typed] = co_await guarded(context, runPinDialog(context, texts, guesses));
  if (!accepted) co_return false;
  // The dialog holds a try back while it has to wait; a try that comes early anyway is no try.
  if (guesses->waitLeft() > std::chrono::milliseconds::zero()) co_return false;
  // A calling screen gone during the check gets no unlock: nobody is left to reset it.
  if (!co_await guarded(context, storage->profiles().parentalPinMatches(typed))) {
    guesses->wrongGuess();
    notify(context, gate, "wrong_pin");
    co_return false;
  }
  guesses->rightGuess();
  gate.filters.parentalUnlocked.set(true);
  co_return true;
}

QCoro::Task<std::optional<QString>> promptPin(QWidget* context, ParentalGate& gate) {
  const std::shared_ptr<AppStorage> storage = gate.storage;
  const PinDialogTexts texts = dialogTexts(gate, "set_pin", "continue");
  const auto [accepted, typed] = co_await guarded(context, runPinDialog(context, texts));
  const QString pin = trimText(typed);
  if (!accepted || pin.isEmpty()) co_return std::nullopt;
  co_await guarded(context, storage->profiles().setParentalPin(pin));
  co_return pin;
}

}  // namespace

bool isMediaLockedFromRef(const ParentalGate& gate, const MediaItem& item) {
  return lockedFlagsFromRef(gate, {item}).value(0);
}

QList<bool> lockedFlagsFromRef(const ParentalGate& gate, const QList<MediaItem>& items) {
  const CatalogSnapshot* catalog = gate.catalog.state().valueOrNull();
  const QStringList& lockedCategories = gate.filters.lockedCategories.state();
  const QStringList& lockedChannels = gate.filters.lockedChannels.state();
  const bool adultInForce = adultLockActive(gate.filters.lockAdult.state());
  const bool unlocked = gate.filters.parentalUnlocked.state();
  // The adult categories of each kind, found once for the whole list.
  std::map<ContentType, QSet<QString>> adultIds;
  QList<bool> flags;
  flags.reserve(items.size());
  for (const MediaItem& item : items) {
    auto at = adultIds.find(item.type);
    if (at == adultIds.end()) {
      QSet<QString> ids = catalog ? adultCategoryIdsFor(*catalog, item.type) : QSet<QString>();
      at = adultIds.emplace(item.type, std::move(ids)).first;
    }
    flags.push_back(
        isMediaLocked(at->second, item, adultInForce, lockedCategories, lockedChannels, unlocked));
  }
  return flags;
}

QCoro::Task<bool> ensureContentUnlocked(QWidget* context, ParentalGate& gate, MediaItem item) {
  if (!isMediaLockedFromRef(gate, item)) co_return true;
  const bool granted = co_await askParentalPin(context, gate);
  co_return granted;
}

QCoro::Task<bool> askParentalPin(QWidget* context, ParentalGate& gate) {
  if (!context) co_return false;
  const bool granted = co_await endedWithScreen(askPin(context, gate), false);
  co_return granted;
}

QCoro::Task<std::optional<QString>> promptNewParentalPin(QWidget* context, ParentalGate& gate) {
  if (!context) co_return std::nullopt;
  std::optional<QString> pin =
      co_await endedWithScreen(promptPin(context, gate), std::optional<QString>());
  co_return pin;
}

}  // namespace orvane
