/*
 * Resolves saved favourite or watchlist entries to catalogue items. pick gathers the visible items
 * with wanted ids from each kind into one map by id. resolveSavedItems then walks the entries in
 * order and sorts the rest by type. It skips missing items, adult-looking live channels outside
 * the adult categories, and entries filed in other folders.
 */
#include "state/saved_items.h"

#include <QHash>
#include <QSet>

#include "catalog/adult_content.h"

namespace orvane {

namespace {

// Only the few saved ids are looked up, so the catalogue is walked once without building a map
// over all of it; the visibility filter then runs over the picked items alone.
void pick(const QList<MediaItem>& items, const QSet<QString>& wanted,
          const std::function<QList<MediaItem>(const QList<MediaItem>&)>& visible,
          QHash<QString, MediaItem>& byId) {
  QList<MediaItem> picked;
  for (const MediaItem& item : items)
    if (wanted.contains(item.id)) picked.append(item);
  if (visible && !picked.isEmpty()) picked = visible(picked);
  // insert replaces, so an item of a later kind overwrites an earlier kind's item with the same
  // id.
  for (const MediaItem& item : picked) byId.insert(item.id, item);
}

}  // namespace

SavedItems resolveSavedItems(const QList<FavoriteEntry>& entries, const CatalogSnapshot& catalog,
                             const std::function<QList<MediaItem>(const QList<MediaItem>&)>& visible,
                             const std::optional<QString>& folder) {
  SavedItems out;
  if (entries.isEmpty()) return out;
  QSet<QString> wanted;
  // Duplicate ids fold into one set member, but each entry is still walked below, so a repeated
  // entry appends its item again.
  for (const FavoriteEntry& entry : entries) wanted.insert(entry.id);
  QHash<QString, MediaItem> byId;
  pick(catalog.liveStreams, wanted, visible, byId);
  pick(catalog.vodStreams, wanted, visible, byId);
  pick(catalog.seriesList, wanted, visible, byId);

  const QStringList adultList = adultCategoryIds(catalog.liveCategories);
  const QSet<QString> adultLive(adultList.begin(), adultList.end());
  for (const FavoriteEntry& entry : entries) {
    const auto found = byId.constFind(entry.id);
    if (found == byId.constEnd()) continue;
    const MediaItem& item = *found;
    // A live item that looks adult stays only when its category is an adult live category; one
    // without a category id is dropped.
    if (item.type == ContentType::live && isAdultItem(item) &&
        !(item.categoryId && adultLive.contains(*item.categoryId)))
      continue;
    // Compares optionals, so an entry with no folder is dropped whenever a folder is given.
    if (folder && entry.folder != folder) continue;
    switch (item.type) {
      case ContentType::live:
        out.live.append(item);
        break;
      case ContentType::vod:
        out.movies.append(item);
        break;
      case ContentType::series:
        out.series.append(item);
        break;
    }
  }
  return out;
}

}  // namespace orvane
