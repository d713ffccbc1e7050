#include "storage/library_store.h"

#include <boost/json.hpp>

#include <algorithm>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"
#include "core/utils/log.h"
#include "core/utils/url_redaction.h"
#include "storage/box.h"
#include "storage/box_exception.h"
#include "storage/box_sealing.h"
#include "storage/box_store.h"
#include "storage/settings_store.h"
#include "storage/store_helpers.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kFavoritesBox = "favorites";
constexpr const char* kWatchlistBox = "watchlist";
constexpr const char* kHistoryBox = "watch_history";
constexpr const char* kDeadStreamKeys = "dead_stream_keys_v1";

template <typename T>
QList<Placed<T>> sortedNewestFirst(QList<Placed<T>> list, DateTime T::*when) {
  std::stable_sort(list.begin(), list.end(), [when](const Placed<T>& a, const Placed<T>& b) {
    return (b.entry.*when).isBefore(a.entry.*when);
  });
  return list;
}

template <typename T>
QList<T> withoutKeys(const QList<Placed<T>>& placed) {
  QList<T> out;
  out.reserve(placed.size());
  for (const Placed<T>& p : placed) out.append(p.entry);
  return out;
}

// The box's entries that read; this store never writes any other value.
template <typename T>
QList<Placed<T>> readEntries(const QHash<QString, BoxValue>& entries, DateTime T::*when) {
  QList<Placed<T>> out;
  out.reserve(entries.size());
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    if (!it->is_object()) continue;
    try {
      out.append({it.key(), T::fromJson(it->get_object())});
    } catch (const ParseException&) {
    }
  }
  return sortedNewestFirst(std::move(out), when);
}

template <typename T>
QList<Placed<T>> readEntries(const Box& box, DateTime T::*when) {
  return readEntries(box.entries(), when);
}

QList<FavoriteEntry> readFavorites(const Box& box) {
  return withoutKeys(readEntries(box, &FavoriteEntry::addedAt));
}

// Sets aside what `key` holds of another playlist row than the one the new entry names (by its
// address key or address, and its name) (setAsideKey): the row's id is a position, which a
// reload in another order gives to another row, and two rows of one address are two items.
std::vector<BoxEntry> setAsideFor(const Box& box, const QString& key, const QString& address,
                                  const QString& addressKey, const QString& name) {
  std::vector<BoxEntry> out;
  const std::optional<BoxValue> stored = box.get(key);
  if (!stored || !stored->is_object()) return out;
  const json::object& entry = stored->get_object();
  const auto text = [&entry](const char* field) {
    const json::value* v = entry.if_contains(field);
    return v && v->is_string() ? jsonText(v->get_string()) : QString();
  };
  if (!text("id").startsWith(QLatin1String("m3u_"))) return out;
  const QString thereAddress = text("streamUrl");
  const QString thereKey = text("addressKey");
  const QString thereName = entry.contains("title") ? text("title") : text("name");
  const auto differ = [](const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && a != b;
  };
  const bool other = !thereKey.isEmpty() && !addressKey.isEmpty() ? thereKey != addressKey
                                                                  : differ(thereAddress, address);
  if (!other && !differ(thereName, name)) return out;
  out.emplace_back(setAsideKey(key, thereKey.isEmpty() ? thereAddress : thereKey, thereName),
                   *stored);
  return out;
}

// Takes out the addresses that carry an account (whatever their source); gives whether any did.
bool dropAccountAddresses(WatchProgress& progress) {
  bool dropped = false;
  for (std::optional<QString>* url : {&progress.streamUrl, &progress.imageUrl}) {
    if (*url && carriesUrlSecrets(**url)) {
      url->reset();
      dropped = true;
    }
  }
  return dropped;
}

}  // namespace

LibraryStore::LibraryStore(BoxSealing& sealing, SettingsStore& settings)
    : sealing_(sealing), settings_(settings) {}

LibraryStore::~LibraryStore() = default;

QCoro::Task<void> LibraryStore::open(const OpenStep& afterEach) {
  BoxStore& store = BoxStore::instance();
  favorites_ = co_await store.openBox(q(kFavoritesBox));
  co_await afterEach();
  watchlist_ = co_await store.openBox(q(kWatchlistBox));
  co_await afterEach();
  history_ = co_await sealing_.openBox(q(kHistoryBox));
  co_await dropStoredAccounts();
  co_await afterEach();
}

QCoro::Task<void> LibraryStore::dropStoredAccounts() {
  // Entries an older version wrote to an unsealed history keep their addresses as they were.
  // With the vault's cipher a plain history is one whose sealing failed: the next start seals it.
  if (!history_->isPersistent() || history_->isEncrypted() || sealing_.cipher()) co_return;
  std::vector<BoxEntry> rewritten;
  for (auto it = history_->entries().cbegin(); it != history_->entries().cend(); ++it) {
    if (!it->is_object()) continue;
    try {
      WatchProgress progress = WatchProgress::fromJson(it->get_object());
      if (dropAccountAddresses(progress)) rewritten.emplace_back(it.key(), progress.toJson());
    } catch (const ParseException&) {
      // Not an entry getHistory reads either.
    }
  }
  if (rewritten.empty()) co_return;
  try {
    co_await history_->putAll(std::move(rewritten));
    co_await history_->flush();
    // What the entries held before stays in the file's free pages until it is rebuilt.
    sealing_.notePlainValuesLeft();
  } catch (const BoxException& e) {
    // Told through the write-failure sink; the next start tries again.
    qCWarning(lcStorage, "the history's older addresses were not taken out: %s",
              qUtf8Printable(logSafe(QString::fromUtf8(e.what()))));
  }
}

// ---------------------------------------------------------------- favourites and history

QList<FavoriteEntry> LibraryStore::getFavorites() const { return readFavorites(*favorites_); }

QList<FavoriteEntry> LibraryStore::getWatchlist() const { return readFavorites(*watchlist_); }

QList<Placed<FavoriteEntry>> LibraryStore::favoriteEntries() const {
  return readEntries(*favorites_, &FavoriteEntry::addedAt);
}

QList<Placed<FavoriteEntry>> LibraryStore::watchlistEntries() const {
  return readEntries(*watchlist_, &FavoriteEntry::addedAt);
}

QCoro::Task<void> LibraryStore::placeIn(std::shared_ptr<Box> box, std::vector<BoxEntry> moves,
                                        QStringList vacated) {
  // One transaction: a stop on the way leaves the list as it was, each entry where it stood.
  if (moves.empty() && vacated.isEmpty()) co_return;
  co_await box->replace(std::move(moves), std::move(vacated));
}

namespace {

template <typename T>
std::vector<BoxEntry> valuesOf(const QList<Placed<T>>& entries) {
  std::vector<BoxEntry> out;
  out.reserve(size_t(entries.size()));
  for (const Placed<T>& p : entries) out.emplace_back(p.key, p.entry.toJson());
  return out;
}

}  // namespace

QCoro::Task<void> LibraryStore::placeFavorites(QList<Placed<FavoriteEntry>> moves,
                                               QStringList vacated) {
  return placeIn(favorites_, valuesOf(moves), std::move(vacated));
}

QCoro::Task<void> LibraryStore::placeWatchlist(QList<Placed<FavoriteEntry>> moves,
                                               QStringList vacated) {
  return placeIn(watchlist_, valuesOf(moves), std::move(vacated));
}

QCoro::Task<void> LibraryStore::addEntry(std::shared_ptr<Box> box, FavoriteEntry entry) {
  const QString key = entry.storageKey();
  std::vector<BoxEntry> values =
      setAsideFor(*box, key, entry.streamUrl.value_or(QString()),
                  entry.addressKey.value_or(QString()), entry.name.value_or(QString()));
  values.emplace_back(key, entry.toJson());
  co_await box->putAll(std::move(values));
}

QCoro::Task<void> LibraryStore::addFavorite(FavoriteEntry entry) {
  return addEntry(favorites_, std::move(entry));
}

QCoro::Task<void> LibraryStore::addToWatchlist(FavoriteEntry entry) {
  return addEntry(watchlist_, std::move(entry));
}

QCoro::Task<void> LibraryStore::removeFavorites(QStringList keys) {
  return favorites_->removeAll(std::move(keys));
}

QCoro::Task<void> LibraryStore::removeFromWatchlist(QStringList keys) {
  return watchlist_->removeAll(std::move(keys));
}

QCoro::Task<void> LibraryStore::setFavoriteFolderAt(QString key, std::optional<QString> folder) {
  const std::optional<BoxValue> stored = favorites_->get(key);
  if (!stored) co_return;
  const FavoriteEntry entry = FavoriteEntry::fromJson(requireObject(*stored, "favorite"));
  const bool hasFolder = folder && !folder->isEmpty();
  const FavoriteEntry changed =
      hasFolder ? entry.copyWith(folder) : entry.copyWith(std::nullopt, true);
  co_await favorites_->put(key, changed.toJson());
}

namespace {

// An entry stored under `key` by a version that did not name profiles.
bool unownedAt(const Box& box, const QString& key) {
  const std::optional<BoxValue> stored = box.get(key);
  if (!stored || !stored->is_object()) return false;
  const json::value* owner = stored->get_object().if_contains("playlistId");
  return !owner || !owner->is_string() || owner->get_string().empty();
}

// Where the entry of `id` that the profile sees is stored: its own, else an unowned one. Without a
// profile, the first entry of that id whoever owns it.
std::optional<QString> shownKeyOf(const Box& box, const QString& id,
                                  const std::optional<QString>& playlistId) {
  const QString own = profileScopedKey(id, playlistId);
  if (box.containsKey(own)) return own;
  if (own != id && unownedAt(box, id)) return id;
  if (playlistId && !playlistId->isEmpty()) return std::nullopt;
  for (auto it = box.entries().cbegin(); it != box.entries().cend(); ++it) {
    if (!it->is_object()) continue;
    const json::value* stored = it->get_object().if_contains("id");
    if (stored && stored->is_string() && jsonText(stored->get_string()) == id) return it.key();
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<void> LibraryStore::toggleEntry(std::shared_ptr<Box> box, FavoriteEntry entry) {
  const QString own = entry.storageKey();
  if (box->containsKey(own)) {
    // An unowned entry of the id, hidden behind the profile's own, would show again.
    QStringList keys{own};
    if (own != entry.id && unownedAt(*box, entry.id)) keys.append(entry.id);
    co_await box->removeAll(keys);
  } else if (own != entry.id && unownedAt(*box, entry.id)) {
    co_await box->remove(entry.id);
  } else {
    co_await box->put(own, entry.toJson());
  }
}

QCoro::Task<void> LibraryStore::toggleFavorite(FavoriteEntry entry) {
  return toggleEntry(favorites_, std::move(entry));
}

QCoro::Task<void> LibraryStore::toggleWatchlist(FavoriteEntry entry) {
  return toggleEntry(watchlist_, std::move(entry));
}

QCoro::Task<void> LibraryStore::setFavoriteFolder(QString id, std::optional<QString> folder,
                                                  std::optional<QString> playlistId) {
  const std::optional<QString> key = shownKeyOf(*favorites_, id, playlistId);
  if (!key) co_return;
  const std::optional<BoxValue> stored = favorites_->get(*key);
  if (!stored) co_return;
  const FavoriteEntry entry = FavoriteEntry::fromJson(requireObject(*stored, "favorite"));
  const bool hasFolder = folder && !folder->isEmpty();
  const FavoriteEntry changed =
      hasFolder ? entry.copyWith(folder) : entry.copyWith(std::nullopt, true);
  co_await favorites_->put(*key, changed.toJson());
}

QCoro::Task<void> LibraryStore::pruneBox(std::shared_ptr<Box> box, QString playlistId,
                                         QSet<QString> keep) {
  // The box is shared by every profile: another profile's catalogue says nothing of its entries.
  QStringList drop;
  for (auto it = box->entries().cbegin(); it != box->entries().cend(); ++it) {
    if (!it->is_object()) continue;
    const json::object& entry = it->get_object();
    const json::value* owner = entry.if_contains("playlistId");
    if (!owner || !owner->is_string() || jsonText(owner->get_string()) != playlistId) continue;
    // The key is the profile's and the id behind it; the id is what the catalogue keeps.
    const json::value* id = entry.if_contains("id");
    if (id && id->is_string() && keep.contains(jsonText(id->get_string()))) continue;
    drop.append(it.key());
  }
  co_await removeEach(std::move(box), std::move(drop));
}

QCoro::Task<void> LibraryStore::pruneFavorites(QString playlistId, QSet<QString> keep) {
  return pruneBox(favorites_, std::move(playlistId), std::move(keep));
}

QCoro::Task<void> LibraryStore::pruneWatchlist(QString playlistId, QSet<QString> keep) {
  return pruneBox(watchlist_, std::move(playlistId), std::move(keep));
}

QList<WatchProgress> LibraryStore::getHistory() const { return withoutKeys(historyEntries()); }

LibraryStore::StoredLists LibraryStore::storedLists() const {
  return {favorites_->entries(), watchlist_->entries(), history_->entries()};
}

QList<Placed<FavoriteEntry>> LibraryStore::favoriteEntriesIn(
    const QHash<QString, BoxValue>& stored) {
  return readEntries(stored, &FavoriteEntry::addedAt);
}

QList<Placed<WatchProgress>> LibraryStore::historyEntriesIn(
    const QHash<QString, BoxValue>& stored) {
  return readEntries(stored, &WatchProgress::updatedAt);
}

QList<Placed<WatchProgress>> LibraryStore::historyEntries() const {
  return readEntries(*history_, &WatchProgress::updatedAt);
}

QCoro::Task<void> LibraryStore::placeHistory(QList<Placed<WatchProgress>> moves,
                                             QStringList vacated) {
  // The entries are stored already: what they keep of addresses was kept before.
  co_await placeIn(history_, valuesOf(moves), std::move(vacated));
  co_await history_->flush();
}

QCoro::Task<void> LibraryStore::saveProgress(WatchProgress progress, std::optional<QString> at) {
  // A password the vault cannot keep stays off the disk: the entry resumes through its stream
  // id or the catalogue instead of the stored address.
  if (progress.streamUrl) {
    const QByteArray url = progress.streamUrl->toUtf8();
    if (BoxSealing::holdsSecret({url.constData(), size_t(url.size())}, sealing_.unkeptSecrets()))
      progress.streamUrl.reset();
  }
  // Nor does an account inside an address, whatever its source, where the box is not sealed.
  if (history_->isPersistent() && !history_->isEncrypted()) dropAccountAddresses(progress);
  const QString key = at.value_or(progress.storageKey());
  std::vector<BoxEntry> values =
      setAsideFor(*history_, key, progress.streamUrl.value_or(QString()),
                  progress.addressKey.value_or(QString()), progress.title);
  values.emplace_back(key, progress.toJson());
  co_await history_->putAll(std::move(values));
  co_await history_->flush();
}

QCoro::Task<void> LibraryStore::deleteProgress(QString id) {
  co_await history_->remove(id);
  co_await history_->flush();
}

QCoro::Task<void> LibraryStore::deleteProgressMany(QStringList ids) {
  if (ids.isEmpty()) co_return;
  co_await history_->removeAll(ids);
  co_await history_->flush();
}

QCoro::Task<void> LibraryStore::clearHistory() {
  co_await history_->removeAll(history_->keys());
  co_await history_->clear();
  co_await history_->flush();
  try {
    co_await history_->compact();
  } catch (...) {
    // Space is given back at a later compaction.
  }
}

QCoro::Task<void> LibraryStore::clearHistoryOf(QStringList keys) {
  co_await history_->removeAll(std::move(keys));
  co_await history_->flush();
  try {
    co_await history_->compact();
  } catch (...) {
    // Space is given back at a later compaction.
  }
}

// ---------------------------------------------------------------- dead streams

QStringList LibraryStore::deadStreamKeys() const {
  const std::optional<BoxValue> stored = settings_.rawSetting(q(kDeadStreamKeys));
  if (stored && stored->is_array()) return itemsAsText(stored->get_array(), true);
  const std::optional<json::value> parsed = parseText(stored);
  if (parsed && parsed->is_array()) return itemsAsText(parsed->get_array(), true);
  return {};
}

QCoro::Task<void> LibraryStore::setDeadStreamKeys(QStringList keys) {
  keys.removeDuplicates();
  json::array list;
  const qsizetype count = std::min<qsizetype>(keys.size(), kMaxDeadStreamKeys);
  list.reserve(size_t(count));
  for (qsizetype i = 0; i < count; ++i) list.emplace_back(toJsonString(keys.at(i)));
  return settings_.setSetting(q(kDeadStreamKeys), std::move(list));
}

}  // namespace orvane
