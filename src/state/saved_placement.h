#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "models/profile_scoped_key.h"
#include "models/saved_entry_match.h"
#include "models/watch_progress.h"

namespace orvane {

// What a stored list looks like to the active profile, each entry's item found by
// SavedEntryMatcher:
// - shown: what is offered, newest first, each entry naming its item as the catalogue does now
//   (its id and what else it keeps of the item) and stored under the active profile;
// - moves: what to store for that, each under its storageKey(), and the entries of other items
//   whose keys those take, set aside under keys of their own (never replaced);
// - vacated: the keys left behind, removed once the moves are stored (older entries of an item
//   another entry already names go with them: the newest stays);
// - unmatched: the profile's own entries that find no item in a kind the catalogue brought.
// Without a catalogue nothing is matched: the profile's own entries and those without a profile
// show as stored (the profile's own entry of an id hides one without a profile).
template <typename Entry>
struct Placement {
  QList<Placed<Entry>> shown;
  QList<Placed<Entry>> moves;
  QStringList vacated;
  QList<Placed<Entry>> unmatched;

  bool needsWrite() const { return !moves.isEmpty() || !vacated.isEmpty(); }
};

// What a history entry and a favourite tell the matcher (an address kept from older versions is
// keyed without `account`), and how they take their item.
SavedRef savedRefOf(const WatchProgress& entry, const AddressAccount& account);
SavedRef savedRefOf(const FavoriteEntry& entry, const AddressAccount& account);
WatchProgress placedOn(WatchProgress entry, const MediaItem& item, const QString& profile);
FavoriteEntry placedOn(FavoriteEntry entry, const MediaItem& item, const QString& profile);
bool samePlacement(const WatchProgress& a, const WatchProgress& b);
bool samePlacement(const FavoriteEntry& a, const FavoriteEntry& b);

template <typename Entry>
SavedEntryMatcher matcherFor(const CatalogSnapshot& catalog, const AddressAccount& account,
                             const QList<Placed<Entry>>& stored) {
  QList<SavedRef> refs;
  refs.reserve(stored.size());
  for (const Placed<Entry>& p : stored) refs.append(savedRefOf(p.entry, account));
  return SavedEntryMatcher(catalog, account, refs);
}

// `stored` newest first; `matcher` over the active profile's catalogue, none without one.
template <typename Entry>
Placement<Entry> placeEntries(const QList<Placed<Entry>>& stored,
                              const std::optional<QString>& active,
                              const SavedEntryMatcher* matcher) {
  Placement<Entry> out;
  const auto owned = [&active](const Entry& e) {
    return e.playlistId && !e.playlistId->isEmpty() && e.playlistId == active;
  };
  if (!matcher || !active || active->isEmpty()) {
    QSet<QString> ownIds;
    for (const Placed<Entry>& p : stored)
      if (owned(p.entry)) ownIds.insert(p.entry.id);
    for (const Placed<Entry>& p : stored) {
      if (owned(p.entry) ||
          (shownToProfile(p.entry.playlistId, active) && !ownIds.contains(p.entry.id)))
        out.shown.append(p);
    }
    return out;
  }
  QSet<QString> taken;  // the keys of the shown entries once placed
  QSet<QString> asIs;   // those of entries shown as stored
  QStringList left;     // keys entries move away from
  for (const Placed<Entry>& p : stored) {
    const bool own = owned(p.entry);
    if (!own && p.entry.playlistId && !p.entry.playlistId->isEmpty()) continue;
    const SavedRef ref = savedRefOf(p.entry, matcher->account());
    const MediaItem* item = matcher->find(ref);
    if (!item) {
      // An episode, or an entry of a kind the catalogue did not bring, stays as stored.
      if (own && (ref.episode() || !matcher->holdsKind(ref.kind))) {
        if (taken.contains(p.key)) {
          // A newer entry of another item moves to its key: it is set aside, never replaced.
          const Placed<Entry> aside{setAsideKey(p.key, ref.addressKey, ref.name), p.entry};
          out.moves.append(aside);
          out.shown.append(aside);
          continue;
        }
        taken.insert(p.key);
        asIs.insert(p.key);
        out.shown.append(p);
      } else if (own) {
        out.unmatched.append(p);
      }
      continue;
    }
    const Entry placed = placedOn(p.entry, *item, *active);
    const QString key = placed.storageKey();
    // Another entry already names the item there: the older one goes. An entry kept as stored
    // there is another item's (of a kind the catalogue did not bring): this one waits.
    if (taken.contains(key)) {
      if (!asIs.contains(key)) left.append(p.key);
      continue;
    }
    taken.insert(key);
    out.shown.append({key, placed});
    if (key != p.key || !samePlacement(placed, p.entry)) {
      out.moves.append({key, placed});
      if (key != p.key) left.append(p.key);
    }
  }
  for (const Placed<Entry>& p : out.unmatched) {
    if (taken.contains(p.key)) {
      const SavedRef ref = savedRefOf(p.entry, matcher->account());
      out.moves.append({setAsideKey(p.key, ref.addressKey, ref.name), p.entry});
    }
  }
  for (const QString& key : left)
    if (!taken.contains(key)) out.vacated.append(key);
  return out;
}

// The channel locks after a refresh: each lock of a channel of `before` (the profile's previous
// catalogue) follows that channel into `after` by the same rule; a lock whose channel is in
// neither kind of place is dropped (named by its channel), unless `after` brought no channels.
// Locks of ids `before` does not hold (another profile's) stay as they are.
struct LockPlacement {
  QStringList ids;
  QStringList droppedNames;
  bool changed = false;
};
LockPlacement placeChannelLocks(const QStringList& locked, const CatalogSnapshot& before,
                                const CatalogSnapshot& after);

template <typename Entry>
QList<Entry> entriesOf(const QList<Placed<Entry>>& placed) {
  QList<Entry> out;
  out.reserve(placed.size());
  for (const Placed<Entry>& p : placed) out.append(p.entry);
  return out;
}

}  // namespace orvane
