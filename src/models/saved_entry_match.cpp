/*
 * Finds the catalogue item each saved entry names, indexing the catalogue only for what entries
 * ask for. The constructor groups the refs by kind and walks each kind once. For each wanted id,
 * name and address key, walk records where it first appears and how many items share it. The known
 * sets remember every text asked for, so learn walks again only when a later ref brings a new
 * text. match then checks the indexes in order of strength.
 */
#include "models/saved_entry_match.h"

#include <QSet>

namespace orvane {

namespace {

// The kinds the constructor walks, in this order; each kind picks its slot in the per-kind arrays
// through int(kind).
constexpr ContentType kKinds[] = {ContentType::live, ContentType::vod, ContentType::series};

// The last path segment of an address or of an address key; empty when the address has no path.
QStringView tailOf(QStringView address) {
  qsizetype end = address.size();
  for (qsizetype i = 0; i < address.size(); ++i) {
    if (address.at(i) == u'?' || address.at(i) == u'#') {
      end = i;
      break;
    }
  }
  const QStringView head = address.left(end);
  const qsizetype slash = head.lastIndexOf(u'/');
  const qsizetype scheme = head.indexOf(QLatin1String("://"));
  if (scheme >= 0 && slash < scheme + 3) return {};
  return head.mid(slash + 1);
}

// Texts asked for, hashed first: the walk over a large catalogue copies only what an entry names.
struct Wanted {
  // Checked before texts, so most items that are not wanted are turned away without copying their
  // text.
  QSet<size_t> hashes;
  QSet<QString> texts;
  void add(QStringView text) {
    if (text.isEmpty()) return;
    hashes.insert(qHash(text));
    texts.insert(text.toString());
  }
  bool has(QStringView text) const {
    return !text.isEmpty() && hashes.contains(qHash(text)) && texts.contains(text.toString());
  }
  bool isEmpty() const { return texts.isEmpty(); }
};

QString addressAndName(const QString& key, const QString& name) { return key + u'\n' + name; }

}  // namespace

SavedEntryMatcher::SavedEntryMatcher(const CatalogSnapshot& catalog, const AddressAccount& account,
                                     const QList<SavedRef>& refs)
    : catalog_(catalog), account_(account) {
  QList<const SavedRef*> byKind[3];
  for (const SavedRef& ref : refs) byKind[int(ref.kind)].append(&ref);
  for (const ContentType kind : kKinds)
    if (!byKind[int(kind)].isEmpty()) walk(kind, byKind[int(kind)]);
}

void SavedEntryMatcher::learn(const SavedRef& ref) const {
  const int k = int(ref.kind);
  // An empty field counts as known, so a ref walks again only when it brings a text not asked for
  // yet.
  const bool known = (ref.id.isEmpty() || knownIds_[k].contains(ref.id)) &&
                     (ref.name.isEmpty() || knownNames_[k].contains(ref.name)) &&
                     (ref.addressKey.isEmpty() || knownKeys_[k].contains(ref.addressKey));
  if (!known) walk(ref.kind, {&ref});
}

void SavedEntryMatcher::walk(ContentType kind, const QList<const SavedRef*>& refs) const {
  const int k = int(kind);
  Wanted ids, names, keys, tails;
  for (const SavedRef* ref : refs) {
    if (!knownIds_[k].contains(ref->id)) ids.add(ref->id);
    if (!knownNames_[k].contains(ref->name)) names.add(ref->name);
    if (!ref->addressKey.isEmpty() && !knownKeys_[k].contains(ref->addressKey)) {
      keys.add(ref->addressKey);
      // Keys are compared only for items whose address tail matches a wanted key's tail, which
      // saves building keys for the others.
      tails.add(tailOf(ref->addressKey));
    }
  }
  // Nothing new was asked for, so no walk is needed.
  if (ids.isEmpty() && names.isEmpty() && keys.isEmpty()) return;
  const auto note = [](Index& index, const QString& text, qsizetype i) {
    Found& found = index[text];
    // at keeps the first index and count counts every item: three items named "News" at 4, 9 and
    // 12 give at 4 and count 3.
    if (found.count++ == 0) found.at = i;
  };
  // The account may stand last in an address: such a tail says nothing of its key.
  const auto mayBeAccount = [this](QStringView tail) {
    // A key lacks the account, so an address whose last segment is the account, whether raw or
    // percent-encoded, could still have a wanted key.
    return tail.isEmpty() || tail.contains(u'%') ||
           (!account_.username.isEmpty() && tail == account_.username) ||
           (!account_.password.isEmpty() && tail == account_.password);
  };
  const QList<MediaItem>& items = catalog_.items(kind);
  for (qsizetype i = 0; i < items.size(); ++i) {
    const MediaItem& item = items[i];
    if (ids.has(item.id)) note(byId_[k], item.id, i);
    if (names.has(item.name)) note(byName_[k], item.name, i);
    if (keys.isEmpty()) continue;
    const QStringView address = item.streamUrl.view().trimmed();
    if (address.isEmpty()) continue;
    const QStringView tail = tailOf(address);
    // savedAddressKey is built only for an item that passes the tail check.
    if (!tails.has(tail) && !mayBeAccount(tail)) continue;
    const QString key = savedAddressKey(address, account_);
    if (!keys.has(key)) continue;
    note(byAddress_[k], key, i);
    note(byAddressName_[k], addressAndName(key, item.name), i);
  }
  // Every text asked for is recorded, found or not, so a missing one does not cause another walk.
  knownIds_[k].unite(ids.texts);
  knownNames_[k].unite(names.texts);
  knownKeys_[k].unite(keys.texts);
}

QString SavedEntryMatcher::addressKeyOf(const MediaItem& item) const {
  return savedAddressKey(item.streamUrl.view(), account_);
}

const SavedEntryMatcher::Found* SavedEntryMatcher::lookup(const Index& index, const QString& text) {
  if (text.isEmpty()) return nullptr;
  const auto it = index.constFind(text);
  return it == index.cend() ? nullptr : &*it;
}

const MediaItem* SavedEntryMatcher::at(ContentType kind, const Found* found) const {
  if (!found) return nullptr;
  const QList<MediaItem>& items = catalog_.items(kind);
  // An index outside the current items gives null rather than an item.
  return found->at >= 0 && found->at < items.size() ? &items[found->at] : nullptr;
}

SavedMatch SavedEntryMatcher::match(const SavedRef& ref) const {
  // Episodes never match here.
  if (ref.episode()) return {};
  learn(ref);
  const int k = int(ref.kind);
  const MediaItem* byId = at(ref.kind, lookup(byId_[k], ref.id));
  // The id alone decides only for an entry that has a profile and whose id is not a position.
  if (ref.owned() && !ref.positional() && byId) return {byId, MatchStrength::id};
  if (!ref.addressKey.isEmpty()) {
    if (const Found* both = ref.name.isEmpty() ? nullptr
                                               : lookup(byAddressName_[k],
                                                        addressAndName(ref.addressKey, ref.name))) {
      // Rows alike in address and name: the one at the entry's id, while it is one of them.
      if (both->count > 1 && byId && byId->name == ref.name &&
          addressKeyOf(*byId) == ref.addressKey)
        return {byId, MatchStrength::addressAndName};
      return {at(ref.kind, both), MatchStrength::addressAndName};
    }
    if (const Found* address = lookup(byAddress_[k], ref.addressKey)) {
      // An owned entry with a positional id takes a bare address match only when one row has that
      // address; other entries take the first row.
      if (!ref.owned() || !ref.positional() || address->count == 1)
        return {at(ref.kind, address), MatchStrength::address};
    }
  }
  // An entry without a profile is never matched by name.
  if (!ref.owned()) return {};
  // A name counts only when exactly one item of the kind has it.
  if (const Found* name = lookup(byName_[k], ref.name); name && name->count == 1)
    return {at(ref.kind, name), MatchStrength::name};
  return {};
}

}  // namespace orvane
