#include "player/catalog_item_now.h"

#include "models/saved_address_key.h"
#include "models/saved_entry_match.h"

namespace orvane {

namespace {

// Held items come from this catalogue's own lists, whose addresses carry the same account (if
// any) as the items they are looked up among: keyed alike without taking it out.
const AddressAccount kSameAccount{};

SavedRef refOf(const MediaItem& item, const CatalogSnapshot& catalog) {
  // The item was the catalogue's own: it counts as saved under its profile (a catalogue made
  // without one still keeps a panel's item on its id).
  const QString profile = catalog.playlistId.value_or(QStringLiteral("shown"));
  return SavedRef{profile, item.type, item.id, item.name,
                  savedAddressKey(item.streamUrl.view(), kSameAccount)};
}

}  // namespace

QList<std::optional<MediaItem>> catalogItemsNow(const QList<MediaItem>& held,
                                                const CatalogSnapshot& catalog) {
  QList<SavedRef> refs;
  refs.reserve(held.size());
  for (const MediaItem& item : held) refs.append(refOf(item, catalog));
  const SavedEntryMatcher matcher(catalog, kSameAccount, refs);
  QList<std::optional<MediaItem>> out;
  out.reserve(held.size());
  for (qsizetype i = 0; i < held.size(); ++i) {
    if (refs[i].episode() || !matcher.holdsKind(held[i].type)) {
      out.append(held[i]);
    } else if (const MediaItem* now = matcher.find(refs[i])) {
      out.append(*now);
    } else {
      out.append(std::nullopt);
    }
  }
  return out;
}

std::optional<MediaItem> catalogItemNow(const MediaItem& held, const CatalogSnapshot& catalog) {
  return catalogItemsNow({held}, catalog).value(0);
}

}  // namespace orvane
