#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "catalog/media_lock.h"
#include "core/utils/clock.h"
#include "core/utils/pin_guess_limit.h"
#include "models/media_item.h"
#include "state/content_filters.h"
#include "state/session_unlock_reset.h"

class QWidget;

namespace orvane {

class AppStorage;
class CatalogController;
class L10nProvider;

// What the parental gate reads and changes. The objects belong to the app's state and outlive
// every screen, so a flow bound to its calling screen may use them while that screen lives.
struct ParentalGate {
  CatalogController& catalog;
  ContentFilters filters;               // the locks and the run's unlock
  std::shared_ptr<AppStorage> storage;  // the PIN
  L10nProvider& l10n;
  // Wrong PINs in a row and the wait they earned, for the run.
  std::shared_ptr<PinGuessLimit> guesses = std::make_shared<PinGuessLimit>(Clock::system());
};

// Below, `context` is the calling screen: once it is gone the flow stops without touching it.
// Dialogs and notices are drawn over its window.

// Whether the entry is locked now, from the lock settings, the catalogue and the session unlock.
bool isMediaLockedFromRef(const ParentalGate& gate, const MediaItem& item);
// The same for each entry of a list (the settings read once).
QList<bool> lockedFlagsFromRef(const ParentalGate& gate, const QList<MediaItem>& items);

// True when the entry may open: at once when it is not locked, else after the right PIN.
QCoro::Task<bool> ensureContentUnlocked(QWidget* context, ParentalGate& gate, MediaItem item);

// Asks for the parental PIN (having one set first when none is stored). The right PIN sets the
// session unlock and gives true. After too many wrong PINs the dialog makes the next try wait.
QCoro::Task<bool> askParentalPin(QWidget* context, ParentalGate& gate);

// Has the viewer choose a PIN; stores it trimmed and gives it, or none when cancelled or blank.
QCoro::Task<std::optional<QString>> promptNewParentalPin(QWidget* context, ParentalGate& gate);

}  // namespace orvane
