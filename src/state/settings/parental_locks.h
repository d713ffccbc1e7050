#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/utils/l10n.h"
#include "state/settings/lock_picker_section.h"
#include "models/catalog_snapshot.h"
#include "state/content_filters.h"

namespace orvane {

class CatalogController;

// The stored parental state that the settings page edits. The objects belong to the app's state
// and outlive the page. Every store is awaited before the next, so watchers never see half a
// change; every completed change of a lock ends with the session unlock cleared.
struct ParentalLockStores {
  CatalogController& catalog;
  ContentFilters filters;  // the adult settings, the locks and the run's unlock

  std::optional<CatalogSnapshot> currentCatalog() const;
  // The channel ids the picker shows locked for the catalogue's profile.
  QStringList channelLocksShown(const std::optional<CatalogSnapshot>& snapshot) const;
};

// Turns the adult lock on (adding every adult category of the catalogue to the locked ones) or
// off (removing exactly those and turning hiding off), stores it and clears the unlock. Locked
// categories are written in their stored form, kind and id (catalog/category_lock.h); older
// records are rewritten in it on the way.
QCoro::Task<void> applyAdultLockState(ParentalLockStores stores, bool enabled);

// Stores hiding; hiding on also turns the adult lock on. Clears the unlock.
QCoro::Task<void> applyHideAdult(ParentalLockStores stores, bool hide);

// The adult channels: in an adult category, or adult by name or genre. Gives the event loop a
// turn (a zero-length timer) after the item at every multiple of 800; `onYield` hears each turn.
QCoro::Task<QSet<QString>> adultChannelIds(QList<MediaItem> channels, QSet<QString> adultCategories,
                                           std::function<void(qsizetype)> onYield = {});

// The picker's sections for a catalogue: "cats" (live categories, by their stored form) and
// "chs" (live channels), each only when it has rows. Empty when the catalogue has neither.
QList<LockPickerSection> lockPickerSections(const std::optional<CatalogSnapshot>& catalog,
                                            const L10n& l10n, bool lockAdult,
                                            const QStringList& lockedCategories,
                                            const QStringList& lockedChannels);

// What the picker starts with: each section key with its initially locked ids.
LockPickerResult initialLockChoice(const QList<LockPickerSection>& sections);

// Stores the picker's choice, read against the catalogue the picker was built from. A choice
// that locks what `initial` locked stores nothing. Otherwise: the category ids (when it had live
// categories), the channel locks of the catalogue's profile (when it had live channels; other
// profiles' locks stay), and the adult lock, on when the choice leaves adult content locked and
// kept on unless the choice unlocked adult content that was locked (hiding goes off with it).
// Clears the unlock on every way out.
QCoro::Task<void> saveLockChoice(ParentalLockStores stores, std::optional<CatalogSnapshot> catalog,
                                 LockPickerResult initial, LockPickerResult result);

}  // namespace orvane
