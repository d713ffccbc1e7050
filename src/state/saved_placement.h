#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "models/profile_scoped_key.h"
#include "models/saved_entry_match.h"
#include "models/watch_progress.h"
#include "storage/library_store.h"

namespace orvane {

// What a stored list looks like to the active profile, each entry's item found by
// SavedEntryMatcher:
// - shown: what is offered, newest first, each entry naming its item as the catalogue does now
//   (its id and what else it keeps of the item) and stored under the active profile;
// - moves: what to store for that, each under its key, and the entries whose keys those take,
//   set aside under keys of their own (never replaced);
// - vacated: the keys left behind, removed in the same write as the moves;
// - unmatched: the profile's own entries that find no item in a kind the catalogue brought, or
//   whose item an entry of a stronger match (else a newer one) took: kept as stored, not offered.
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

// The account of a profile's addresses (PlaylistsController::addressAccountOf); none while not
// known.
using AccountLookup = std::function<std::optional<AddressAccount>(const std::optional<QString>&)>;

// The account a profile's addresses are keyed without: the matcher's when it is over that
// profile's catalogue, else the lookup's; none known gives an empty account.
inline AddressAccount accountForProfile(const SavedEntryMatcher* matcher,
                                        const AccountLookup& lookup,
                                        const std::optional<QString>& profile) {
  if (matcher && matcher->catalog().playlistId == profile) return matcher->account();
  return lookup ? lookup(profile).value_or(AddressAccount{}) : AddressAccount{};
}

// What a history entry and a favourite tell the matcher (an address kept from older versions is
// keyed without `account`), and how they take their item (`addressKey` is the item's).
SavedRef savedRefOf(const WatchProgress& entry, const AddressAccount& account);
SavedRef savedRefOf(const FavoriteEntry& entry, const AddressAccount& account);
WatchProgress placedOn(WatchProgress entry, const MediaItem& item, const QString& profile,
                       const QString& addressKey);
FavoriteEntry placedOn(FavoriteEntry entry, const MediaItem& item, const QString& profile,
                       const QString& addressKey);
bool samePlacement(const WatchProgress& a, const WatchProgress& b);
bool samePlacement(const FavoriteEntry& a, const FavoriteEntry& b);

template <typename Entry>
QList<SavedRef> savedRefsOf(const QList<Placed<Entry>>& stored, const AddressAccount& account) {
  QList<SavedRef> refs;
  refs.reserve(stored.size());
  for (const Placed<Entry>& p : stored) refs.append(savedRefOf(p.entry, account));
  return refs;
}

template <typename Entry>
SavedEntryMatcher matcherFor(const CatalogSnapshot& catalog, const AddressAccount& account,
                             const QList<Placed<Entry>>& stored) {
  return SavedEntryMatcher(catalog, account, savedRefsOf(stored, account));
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
  enum class Fate : char { other, placed, asIs, unmatched };
  const qsizetype n = stored.size();
  std::vector<SavedRef> refs(size_t(n), SavedRef{});
  std::vector<SavedMatch> matches(size_t(n), SavedMatch{});
  std::vector<Fate> fates(size_t(n), Fate::other);
  std::vector<qsizetype> found;
  for (qsizetype i = 0; i < n; ++i) {
    const Entry& entry = stored[i].entry;
    const bool own = owned(entry);
    if (!own && entry.playlistId && !entry.playlistId->isEmpty()) continue;
    refs[size_t(i)] = savedRefOf(entry, matcher->account());
    matches[size_t(i)] = matcher->match(refs[size_t(i)]);
    if (matches[size_t(i)].item) {
      found.push_back(i);
    } else if (own) {
      // An episode, or an entry of a kind the catalogue did not bring, stays as stored.
      const SavedRef& ref = refs[size_t(i)];
      fates[size_t(i)] =
          ref.episode() || !matcher->holdsKind(ref.kind) ? Fate::asIs : Fate::unmatched;
    }
  }
  // The strongest match takes an item, the newest among equals; the others keep their place.
  std::stable_sort(found.begin(), found.end(), [&matches](qsizetype a, qsizetype b) {
    return matches[size_t(a)].strength > matches[size_t(b)].strength;
  });
  QSet<const MediaItem*> items;
  for (const qsizetype i : found) {
    if (items.contains(matches[size_t(i)].item)) {
      if (owned(stored[i].entry)) fates[size_t(i)] = Fate::unmatched;
      continue;
    }
    items.insert(matches[size_t(i)].item);
    fates[size_t(i)] = Fate::placed;
  }
  // Keys: entries shown as stored keep theirs; a placed entry takes its item's, or one set aside
  // beside it when such an entry holds it.
  QSet<QString> claimed;
  for (qsizetype i = 0; i < n; ++i)
    if (fates[size_t(i)] == Fate::asIs) claimed.insert(stored[i].key);
  std::vector<Entry> placedEntries(static_cast<size_t>(n));
  std::vector<QString> keys(static_cast<size_t>(n));
  for (qsizetype i = 0; i < n; ++i) {
    if (fates[size_t(i)] != Fate::placed) continue;
    const MediaItem& item = *matches[size_t(i)].item;
    // Found by its address key, the entry's key is the item's.
    const bool byAddress = matches[size_t(i)].strength == MatchStrength::address ||
                           matches[size_t(i)].strength == MatchStrength::addressAndName;
    Entry placed = placedOn(stored[i].entry, item, *active,
                            byAddress ? refs[size_t(i)].addressKey : matcher->addressKeyOf(item));
    QString key = placed.storageKey();
    if (claimed.contains(key)) key = setAsideKey(key, refs[size_t(i)].addressKey, item.name);
    claimed.insert(key);
    placedEntries[size_t(i)] = std::move(placed);
    keys[size_t(i)] = std::move(key);
  }
  QStringList left;  // keys entries move away from
  for (qsizetype i = 0; i < n; ++i) {
    const Placed<Entry>& p = stored[i];
    switch (fates[size_t(i)]) {
      case Fate::other:
        break;
      case Fate::asIs:
        out.shown.append(p);
        break;
      case Fate::placed: {
        const QString& key = keys[size_t(i)];
        out.shown.append({key, placedEntries[size_t(i)]});
        if (key != p.key || !samePlacement(placedEntries[size_t(i)], p.entry))
          out.moves.append({key, placedEntries[size_t(i)]});
        if (key != p.key) left.append(p.key);
        break;
      }
      case Fate::unmatched:
        out.unmatched.append(p);
        // A placed entry takes its key: it is set aside, never replaced.
        if (claimed.contains(p.key))
          out.moves.append(
              {setAsideKey(p.key, refs[size_t(i)].addressKey, refs[size_t(i)].name), p.entry});
        break;
    }
  }
  for (const QString& key : left)
    if (!claimed.contains(key)) out.vacated.append(key);
  return out;
}

// Whether two snapshots are one catalogue (the same lists, shared), so a matcher of one serves
// the other.
bool sameCatalogue(const CatalogSnapshot& a, const CatalogSnapshot& b);

// The three saved lists placed on one catalogue: one matcher over it for every entry of the
// lists, then each list's placement. Pure: runs off the UI thread over the lists as stored.
struct SavedListsPlacement {
  std::shared_ptr<const SavedEntryMatcher> matcher;
  QList<Placed<WatchProgress>> history;
  QList<Placed<FavoriteEntry>> favorites, watchlist;
  Placement<WatchProgress> historyPlacement;
  Placement<FavoriteEntry> favoritesPlacement, watchlistPlacement;
};
SavedListsPlacement placeSavedLists(const CatalogSnapshot& catalog, const AddressAccount& account,
                                    const std::optional<QString>& active,
                                    const LibraryStore::StoredLists& stored);

template <typename Entry>
QList<Entry> entriesOf(const QList<Placed<Entry>>& placed) {
  QList<Entry> out;
  out.reserve(placed.size());
  for (const Placed<Entry>& p : placed) out.append(p.entry);
  return out;
}

}  // namespace orvane
