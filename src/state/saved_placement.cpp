/*
 * Turns stored history entries and favourites into the references a SavedEntryMatcher looks up,
 * rewrites an entry onto the item it matched, and tells whether that rewrite changed anything.
 * placeSavedLists builds one matcher for the entries the active profile sees in all three lists
 * and places each list with placeEntries; placeChannelLocks carries locked channel ids from one
 * catalogue to the next with a matcher of its own.
 */
#include "state/saved_placement.h"

#include "core/utils/url_redaction.h"
#include "models/saved_address_key.h"

namespace orvane {

namespace {

// A non-empty key kept on the entry wins; otherwise the key is derived from the stored address, or
// from an empty address when there is none.
QString keyOf(const std::optional<QString>& kept, const std::optional<QString>& address,
              const AddressAccount& account) {
  if (kept && !kept->isEmpty()) return *kept;
  return savedAddressKey(address.value_or(QString()), account);
}

}  // namespace

SavedRef savedRefOf(const WatchProgress& entry, const AddressAccount& account) {
  return SavedRef{entry.playlistId, entry.type, entry.id, entry.title,
                  keyOf(entry.addressKey, entry.streamUrl, account)};
}

SavedRef savedRefOf(const FavoriteEntry& entry, const AddressAccount& account) {
  return SavedRef{entry.playlistId, entry.type, entry.id, entry.name.value_or(QString()),
                  keyOf(entry.addressKey, entry.streamUrl, account)};
}

WatchProgress placedOn(WatchProgress entry, const MediaItem& item, const QString& profile,
                       const QString& addressKey) {
  entry.id = item.id;
  if (!item.streamId.view().isEmpty()) entry.streamId = *item.streamId;
  entry.playlistId = profile;
  // The name it goes by now: the next refresh finds it by that.
  if (!item.name.isEmpty()) entry.title = item.name;
  if (!addressKey.isEmpty()) entry.addressKey = addressKey;
  return entry;
}

FavoriteEntry placedOn(FavoriteEntry entry, const MediaItem& item, const QString& profile,
                       const QString& addressKey) {
  entry.id = item.id;
  entry.playlistId = profile;
  // Unlike a history title, which stays when the item has no name, a favourite's name is cleared
  // then.
  entry.name = item.name.isEmpty() ? std::nullopt : std::optional<QString>(item.name);
  const QStringView address = item.streamUrl.view();
  // The favourites are never sealed: an address with an account stays off the disk.
  entry.streamUrl = address.isEmpty() || carriesUrlSecrets(address)
                        ? std::nullopt
                        : std::optional<QString>(address.toString());
  if (!addressKey.isEmpty()) entry.addressKey = addressKey;
  return entry;
}

// Compares exactly the fields placedOn may change, so placeEntries stores an entry again only when
// placing it altered one of them or moved its key.
bool samePlacement(const WatchProgress& a, const WatchProgress& b) {
  return a.id == b.id && a.playlistId == b.playlistId && a.streamId == b.streamId &&
         a.title == b.title && a.addressKey == b.addressKey;
}

bool samePlacement(const FavoriteEntry& a, const FavoriteEntry& b) {
  return a.id == b.id && a.playlistId == b.playlistId && a.name == b.name &&
         a.streamUrl == b.streamUrl && a.addressKey == b.addressKey;
}

SavedListsPlacement placeSavedLists(const CatalogSnapshot& catalog, const AddressAccount& account,
                                    const std::optional<QString>& active,
                                    const LibraryStore::StoredLists& stored) {
  SavedListsPlacement out;
  out.history = LibraryStore::historyEntriesIn(stored.history);
  out.favorites = LibraryStore::favoriteEntriesIn(stored.favorites);
  out.watchlist = LibraryStore::favoriteEntriesIn(stored.watchlist);
  // Other profiles' entries are not placed: the matcher need not look for them.
  QList<SavedRef> refs;
  const auto ask = [&](const auto& list) {
    for (const auto& p : list)
      if (shownToProfile(p.entry.playlistId, active)) refs.append(savedRefOf(p.entry, account));
  };
  ask(out.history);
  ask(out.favorites);
  ask(out.watchlist);
  // One matcher over the refs of all three lists serves the three placements and is handed on with
  // them.
  out.matcher = std::make_shared<const SavedEntryMatcher>(catalog, account, refs);
  out.historyPlacement = placeEntries(out.history, active, out.matcher.get());
  out.favoritesPlacement = placeEntries(out.favorites, active, out.matcher.get());
  out.watchlistPlacement = placeEntries(out.watchlist, active, out.matcher.get());
  return out;
}

bool sameCatalogue(const CatalogSnapshot& a, const CatalogSnapshot& b) {
  const auto same = [](const QList<MediaItem>& x, const QList<MediaItem>& y) {
    // Compares shared data, not contents: equal lists held in separate copies count as different,
    // and two empty lists as the same.
    return x.size() == y.size() && (x.isEmpty() || x.constData() == y.constData());
  };
  return a.playlistId == b.playlistId && same(a.liveStreams, b.liveStreams) &&
         same(a.vodStreams, b.vodStreams) && same(a.seriesList, b.seriesList);
}

LockPlacement placeChannelLocks(const QStringList& locked, const CatalogSnapshot& before,
                                const CatalogSnapshot& after) {
  LockPlacement out;
  if (locked.isEmpty()) return out;
  const QSet<QString> lockedSet(locked.begin(), locked.end());
  QHash<QString, SavedRef> refs;
  for (const MediaItem& channel : before.liveStreams) {
    // Only locked channels of the old catalogue become refs, the first channel of a repeated id
    // winning; their address keys are made with an empty account.
    if (!lockedSet.contains(channel.id) || refs.contains(channel.id)) continue;
    refs.insert(channel.id, SavedRef{after.playlistId, ContentType::live, channel.id, channel.name,
                                     savedAddressKey(channel.streamUrl.view(), AddressAccount{})});
  }
  const SavedEntryMatcher matcher(after, AddressAccount{}, refs.values());
  for (const QString& id : locked) {
    const auto ref = refs.constFind(id);
    // An id absent from the old catalogue, or a new catalogue that brought no live channels,
    // leaves the lock as it is, with nothing to match it against.
    if (ref == refs.cend() || !matcher.holdsKind(ContentType::live)) {
      out.ids.append(id);
      continue;
    }
    const MediaItem* channel = matcher.find(*ref);
    // The channel is gone from the new catalogue: its lock is dropped and its name reported.
    if (!channel) {
      out.droppedNames.append(ref->name);
      out.changed = true;
      continue;
    }
    out.ids.append(channel->id);
    // For example, locked a and b, with a found as a2 in the new catalogue and b absent from the
    // old one, gives ids a2, b and changed true.
    out.changed = out.changed || channel->id != id;
  }
  // Two locked ids can find the same channel; its id is kept once.
  out.ids.removeDuplicates();
  return out;
}

}  // namespace orvane
