#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "models/catalog_snapshot.h"
#include "models/content_type.h"
#include "models/media_item.h"

namespace orvane {

// What a saved entry (history, favourite, watchlist entry, lock) knows of the item it names.
struct SavedRef {
  QString id;
  ContentType type = ContentType::live;
  QString address;     // the address it played or was saved with; empty when unknown
  QString name;        // the item's name when saved; empty when unknown
  bool owned = false;  // stored under a profile; false for what older versions stored

  // A playlist's ids are positions ("m3u_" + n): another order gives the id to another row.
  bool positional() const { return id.startsWith(QLatin1String("m3u_")); }
  // An episode is not a catalogue item: its series is.
  bool episode() const { return id.startsWith(QLatin1String("ep_")); }
};

// The one rule that finds the item a saved entry names in a catalogue, used by every lookup and by
// every refresh:
// - an entry without a profile: only by its address (within its kind);
// - a playlist row (positional id): by its address, else by its exact name when one item of its
//   kind has it; without an address, by its id while the row there has its name (or none is
//   known), else by that name;
// - a panel's item: by its id, unless the item there lost the entry's name to the one other item
//   that has it (a renumbering gave the id away); without the id, by its address, else by its
//   exact name when one item of its kind has it.
// Lookups are gathered once over the few entries asked for: building it walks the catalogue once.
class SavedEntryMatcher {
 public:
  SavedEntryMatcher() = default;
  SavedEntryMatcher(const CatalogSnapshot& catalog, const QList<SavedRef>& refs);

  // The item, or null. Episodes are no catalogue items: null for them too.
  const MediaItem* find(const SavedRef& ref) const;
  // Whether the catalogue brought any item of the kind: a kind that came back empty says nothing
  // of the entries of that kind.
  bool holdsKind(ContentType kind) const { return !catalog_.items(kind).isEmpty(); }
  const CatalogSnapshot& catalog() const { return catalog_; }

 private:
  struct Found {
    qsizetype at = -1;
    int count = 0;
  };
  // By kind (ContentType's order): the first index of each text asked for and how many have it.
  const MediaItem* by(const QHash<QString, Found>* maps, ContentType kind, const QString& text,
                      bool uniqueOnly) const;

  CatalogSnapshot catalog_;
  QHash<QString, Found> byId_[3], byAddress_[3], byName_[3];
};

}  // namespace orvane
