#include "models/saved_entry_match.h"

#include <QSet>

namespace orvane {

namespace {

constexpr ContentType kKinds[] = {ContentType::live, ContentType::vod, ContentType::series};

}  // namespace

SavedEntryMatcher::SavedEntryMatcher(const CatalogSnapshot& catalog, const QList<SavedRef>& refs)
    : catalog_(catalog) {
  if (refs.isEmpty()) return;
  // Texts are hashed first, so the walk over a large catalogue copies only what an entry names.
  struct Wanted {
    QSet<size_t> hashes;
    QSet<QString> texts;
    void add(const QString& text) {
      if (text.isEmpty()) return;
      hashes.insert(qHash(QStringView(text)));
      texts.insert(text);
    }
    bool has(QStringView text) const {
      return !text.isEmpty() && hashes.contains(qHash(text)) && texts.contains(text.toString());
    }
  };
  Wanted ids[3], addresses[3], names[3];
  for (const SavedRef& ref : refs) {
    const int k = int(ref.type);
    ids[k].add(ref.id);
    addresses[k].add(ref.address);
    names[k].add(ref.name);
  }
  const auto note = [](QHash<QString, Found>& map, QStringView text, qsizetype i) {
    Found& found = map[text.toString()];
    if (found.count++ == 0) found.at = i;
  };
  for (const ContentType kind : kKinds) {
    const int k = int(kind);
    const QList<MediaItem>& items = catalog_.items(kind);
    if (ids[k].texts.isEmpty() && addresses[k].texts.isEmpty() && names[k].texts.isEmpty())
      continue;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const MediaItem& item = items[i];
      if (ids[k].has(item.id)) note(byId_[k], item.id, i);
      if (addresses[k].has(item.streamUrl.view())) note(byAddress_[k], item.streamUrl.view(), i);
      if (names[k].has(item.name)) note(byName_[k], item.name, i);
    }
  }
}

const MediaItem* SavedEntryMatcher::by(const QHash<QString, Found>* maps, ContentType kind,
                                       const QString& text, bool uniqueOnly) const {
  if (text.isEmpty()) return nullptr;
  const QHash<QString, Found>& map = maps[int(kind)];
  const auto it = map.constFind(text);
  if (it == map.cend() || (uniqueOnly && it->count != 1)) return nullptr;
  const QList<MediaItem>& items = catalog_.items(kind);
  return it->at >= 0 && it->at < items.size() ? &items[it->at] : nullptr;
}

const MediaItem* SavedEntryMatcher::find(const SavedRef& ref) const {
  if (ref.episode()) return nullptr;
  const MediaItem* byAddress = by(byAddress_, ref.type, ref.address, false);
  if (!ref.owned) return byAddress;
  const MediaItem* byName = by(byName_, ref.type, ref.name, true);
  const MediaItem* byId = by(byId_, ref.type, ref.id, false);
  if (ref.positional()) {
    if (!ref.address.isEmpty()) return byAddress ? byAddress : byName;
    if (byId && (ref.name.isEmpty() || byId->name == ref.name)) return byId;
    return byName;
  }
  // A panel that renumbers may give the id to another item: the one item with the entry's name
  // is its item then.
  if (byId) return byName && byId->name != ref.name ? byName : byId;
  return byAddress ? byAddress : byName;
}

}  // namespace orvane
