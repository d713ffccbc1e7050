#pragma once

#include <QCoroTask>

#include "core/utils/l10n.h"
#include "models/catalog_snapshot.h"
#include "models/media_item.h"
#include "models/player_args.h"
#include "models/saved_address_key.h"
#include "models/watch_progress.h"

class QWidget;

namespace orvane {

class AppRouter;
class HistoryController;
struct ParentalGate;

// What resuming a history entry reads: the gate (with the catalogue and the content filters)
// and the router. Every object belongs to the app's state.
struct WatchResumeDeps {
  ParentalGate& gate;
  AppRouter* router;
};

// The catalogue item a history entry stands for: a channel's or a film's by the one rule of saved
// entries (SavedEntryMatcher, the addresses keyed without `account`); for a series entry (an
// episode), the first series whose id is the entry's id or whose stream id is its resolved stream
// id. None without a catalogue.
const MediaItem* resumeMatchOf(const WatchProgress& entry, const CatalogSnapshot* catalog,
                               const AddressAccount& account);

// The playable item of an entry. A channel or a film is its match, the catalogue item as it is
// now (its address built from today's catalogue where it carries none); an episode is built from
// the entry, with its own address, its series (the match) giving the category it lacks and the
// genre.
MediaItem watchResumeItem(const WatchProgress& entry, const MediaItem* match);

// The player's arguments for an entry: the item's address at the entry's position, no list.
PlayerArgs watchResumeArgs(const WatchProgress& entry, const MediaItem& item);

// Whether the entry may play now: stored without a profile, or under the active one.
bool entryOfActiveProfile(const WatchProgress& entry, const ParentalGate& gate);

// Opens a history entry in the player at its stored position, behind the parental gate, which
// checks the very item that plays: a channel or a film as resumeMatchOf finds it, or nothing when
// the catalogue does not list it. Another profile's entry opens nothing. An adult entry while adult
// content is hidden and locked opens nothing and asks nothing. Completes once the player route is
// open, or at once when nothing plays; shows no message of its own. `context` is the calling
// screen: once it is gone nothing more happens.
QCoro::Task<void> resumeWatchProgress(QWidget* context, WatchResumeDeps deps, WatchProgress entry);

// Asks whether to clear the whole history and clears it on yes; true exactly when it was
// cleared. Shows no notice of its own.
QCoro::Task<bool> confirmClearWatchHistory(QWidget* context, L10n l10n, HistoryController& history);

}  // namespace orvane
