#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "models/favorite_entry.h"
#include "models/profile_scoped_key.h"
#include "models/watch_progress.h"
#include "storage/box_database.h"

namespace orvane {

class Box;
class BoxSealing;
class SettingsStore;

// The viewer's lists: the boxes "favorites", "watchlist" and "watch_history" (sealed while the
// vault persists; without it, a history entry whose address carries an account is stored
// without the address, older entries included) and the dead-stream keys kept in the settings box.
// Lists come newest first. Opened by AppStorage; UI thread only.
class LibraryStore {
 public:
  static constexpr int kMaxDeadStreamKeys = 25000;
  // Awaited after each box opens (the start-up cover's progress).
  using OpenStep = std::function<QCoro::Task<void>()>;

  LibraryStore(BoxSealing& sealing, SettingsStore& settings);
  ~LibraryStore();

  QCoro::Task<void> open(const OpenStep& afterEach);

  QList<FavoriteEntry> getFavorites() const;
  QList<FavoriteEntry> getWatchlist() const;
  // The same, each with the key it is stored under.
  QList<Placed<FavoriteEntry>> favoriteEntries() const;
  QList<Placed<FavoriteEntry>> watchlistEntries() const;
  // Stores each entry under its key and removes the `vacated` keys, in one transaction.
  QCoro::Task<void> placeFavorites(QList<Placed<FavoriteEntry>> moves, QStringList vacated);
  QCoro::Task<void> placeWatchlist(QList<Placed<FavoriteEntry>> moves, QStringList vacated);
  // Adds the entry under its storageKey(); an entry of another row stored there (a playlist's
  // ids are positions) is first set aside (setAsideKey).
  QCoro::Task<void> addFavorite(FavoriteEntry entry);
  QCoro::Task<void> addToWatchlist(FavoriteEntry entry);
  QCoro::Task<void> removeFavorites(QStringList keys);
  QCoro::Task<void> removeFromWatchlist(QStringList keys);
  QCoro::Task<void> setFavoriteFolderAt(QString key, std::optional<QString> folder);
  QCoro::Task<void> toggleFavorite(FavoriteEntry entry);
  QCoro::Task<void> toggleWatchlist(FavoriteEntry entry);
  // Entries are stored under FavoriteEntry::storageKey(). A toggle adds the profile's own entry,
  // or removes the one the profile sees (its own, else one stored without a profile).
  // Files the entry of `id` that the profile sees.
  QCoro::Task<void> setFavoriteFolder(QString id, std::optional<QString> folder,
                                      std::optional<QString> playlistId = std::nullopt);
  // Removes the entries added under the profile whose ids are not in `keep`; entries of other
  // profiles (and of none) stay.
  QCoro::Task<void> pruneFavorites(QString playlistId, QSet<QString> keep);
  QCoro::Task<void> pruneWatchlist(QString playlistId, QSet<QString> keep);

  // The three lists as stored, shared with the boxes (nothing is copied): they may be read on
  // another thread with the readers below while the boxes change (a change copies first).
  struct StoredLists {
    QHash<QString, BoxValue> favorites, watchlist, history;
  };
  StoredLists storedLists() const;
  static QList<Placed<FavoriteEntry>> favoriteEntriesIn(const QHash<QString, BoxValue>& stored);
  static QList<Placed<WatchProgress>> historyEntriesIn(const QHash<QString, BoxValue>& stored);

  QList<WatchProgress> getHistory() const;
  QList<Placed<WatchProgress>> historyEntries() const;
  QCoro::Task<void> placeHistory(QList<Placed<WatchProgress>> moves, QStringList vacated);
  // Stored under `at`, else the entry's storageKey(); deletions take such keys. A playlist row's
  // entry of another row stored there is first set aside (setAsideKey).
  QCoro::Task<void> saveProgress(WatchProgress progress, std::optional<QString> at = std::nullopt);
  QCoro::Task<void> deleteProgress(QString key);
  QCoro::Task<void> deleteProgressMany(QStringList keys);
  QCoro::Task<void> clearHistory();
  // Removes the keys' entries and gives their room back to the file system.
  QCoro::Task<void> clearHistoryOf(QStringList keys);

  // Dead-stream keys: at most the first 25,000 of the given order are stored (duplicates once).
  QStringList deadStreamKeys() const;
  QCoro::Task<void> setDeadStreamKeys(QStringList keys);

 private:
  // Takes out of an unsealed history the addresses that carry an account.
  QCoro::Task<void> dropStoredAccounts();
  QCoro::Task<void> toggleEntry(std::shared_ptr<Box> box, FavoriteEntry entry);
  QCoro::Task<void> pruneBox(std::shared_ptr<Box> box, QString playlistId, QSet<QString> keep);
  QCoro::Task<void> placeIn(std::shared_ptr<Box> box, std::vector<BoxEntry> moves,
                            QStringList vacated);
  QCoro::Task<void> addEntry(std::shared_ptr<Box> box, FavoriteEntry entry);

  BoxSealing& sealing_;
  SettingsStore& settings_;
  std::shared_ptr<Box> favorites_;
  std::shared_ptr<Box> watchlist_;
  std::shared_ptr<Box> history_;
};

}  // namespace orvane
