#include "state/saved_placement.h"

#include "core/utils/url_redaction.h"

namespace orvane {

SavedRef savedRefOf(const WatchProgress& entry, const AddressAccount& account) {
  return SavedRef{entry.playlistId, entry.type, entry.id, entry.title,
                  savedAddressKey(entry.streamUrl.value_or(QString()), account)};
}

SavedRef savedRefOf(const FavoriteEntry& entry, const AddressAccount& account) {
  return SavedRef{entry.playlistId, entry.type, entry.id, entry.name.value_or(QString()),
                  savedAddressKey(entry.streamUrl.value_or(QString()), account)};
}

WatchProgress placedOn(WatchProgress entry, const MediaItem& item, const QString& profile) {
  entry.id = item.id;
  if (!item.streamId.view().isEmpty()) entry.streamId = *item.streamId;
  entry.playlistId = profile;
  return entry;
}

FavoriteEntry placedOn(FavoriteEntry entry, const MediaItem& item, const QString& profile) {
  entry.id = item.id;
  entry.playlistId = profile;
  entry.name = item.name.isEmpty() ? std::nullopt : std::optional<QString>(item.name);
  const QStringView address = item.streamUrl.view();
  // The favourites are never sealed: an address with an account stays off the disk.
  entry.streamUrl = address.isEmpty() || carriesUrlSecrets(address)
                        ? std::nullopt
                        : std::optional<QString>(address.toString());
  return entry;
}

bool samePlacement(const WatchProgress& a, const WatchProgress& b) {
  return a.id == b.id && a.playlistId == b.playlistId && a.streamId == b.streamId;
}

bool samePlacement(const FavoriteEntry& a, const FavoriteEntry& b) {
  return a.id == b.id && a.playlistId == b.playlistId && a.name == b.name &&
         a.streamUrl == b.streamUrl;
}

}  // namespace orvane
