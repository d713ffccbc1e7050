#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "models/catalog_snapshot.h"
#include "models/content_type.h"
#include "models/media_item.h"
#include "models/saved_address_key.h"

namespace orvane {

// What a saved entry (history, favourite, watchlist entry, lock) keeps of the item it names.
struct SavedRef {
  std::optional<QString> profile;  // the profile it was saved under; none for older entries
  ContentType kind = ContentType::live;
  QString id;
  QString name;        // the item's name when saved; empty when unknown
  QString addressKey;  // savedAddressKey of the item's address; empty when unknown

  bool owned() const { return profile && !profile->isEmpty(); }
  // A playlist's ids are positions ("m3u_" + n): another order gives the id to another row.
  bool positional() const { return id.startsWith(QLatin1String("m3u_")); }
  // An episode is not a catalogue item: its series is.
  bool episode() const { return id.startsWith(QLatin1String("ep_")); }
};

// How an entry found its item, weakest first: an entry placed by a stronger match keeps its item
// from one that found it by a weaker.
enum class MatchStrength { none, name, address, addressAndName, id };

struct SavedMatch {
  const MediaItem* item = nullptr;
  MatchStrength strength = MatchStrength::none;
};

// The one rule that finds the item a saved entry names in a catalogue, used by every lookup,
// placement, resume and lock:
// - a panel's item: by its id while the catalogue lists it (a rename never moves anything off an
//   id), else by its address key (with its name when several items have the key), else by its
//   exact name when one item of its kind has it;
// - a playlist row (positional id): by its address key and name together (two rows of one address
//   are two items), else by its address key when one row has it, else by its exact name when one
//   row has it; never by its id alone;
// - an entry without a profile: only by its address key (with its name first).
// Building it walks the catalogue once, copying only what the entries asked for name; an entry it
// was not built with is looked up by a walk of its kind the first time it is asked for. Reads
// the catalogue only: it may be built on one thread and used on another, one at a time.
class SavedEntryMatcher {
 public:
  SavedEntryMatcher() = default;
  // `account` is the catalogue's profile's: its items' address keys are made without it.
  SavedEntryMatcher(const CatalogSnapshot& catalog, const AddressAccount& account,
                    const QList<SavedRef>& refs);

  // The item, or null. Episodes are no catalogue items: null for them too.
  const MediaItem* find(const SavedRef& ref) const { return match(ref).item; }
  SavedMatch match(const SavedRef& ref) const;
  // Whether the catalogue brought any item of the kind: a kind that came back empty says nothing
  // of the entries of that kind.
  bool holdsKind(ContentType kind) const { return !catalog_.items(kind).isEmpty(); }
  const CatalogSnapshot& catalog() const { return catalog_; }
  const AddressAccount& account() const { return account_; }
  // The address key of an item of the catalogue.
  QString addressKeyOf(const MediaItem& item) const;

 private:
  struct Found {
    qsizetype at = -1;
    int count = 0;
  };
  using Index = QHash<QString, Found>;
  const MediaItem* at(ContentType kind, const Found* found) const;
  static const Found* lookup(const Index& index, const QString& text);
  // Indexes the items of the kind that have one of the texts not indexed yet.
  void walk(ContentType kind, const QList<const SavedRef*>& refs) const;
  void learn(const SavedRef& ref) const;

  CatalogSnapshot catalog_;
  AddressAccount account_;
  // What was asked for so far, by kind, found or not; and where it was found.
  mutable QSet<QString> knownIds_[3], knownNames_[3], knownKeys_[3];
  mutable Index byId_[3], byAddress_[3], byAddressName_[3], byName_[3];
};

}  // namespace orvane
