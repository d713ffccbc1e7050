#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/storage/box.h"
#include "core/utils/async_mutex.h"
#include "core/storage/preference_store.h"
#include "core/storage/secret_store.h"
#include "core/storage/setting_table.h"
#include "shared/models/catalog_snapshot.h"
#include "shared/models/epg_program.h"
#include "shared/models/favorite_entry.h"
#include "shared/models/playlist_profile.h"
#include "shared/models/stream_format.h"
#include "shared/models/watch_progress.h"

namespace orvane {

// Dismissed inbox entries: id to the stored integer, in the order they were added.
using InboxDismissed = std::vector<std::pair<QString, qint64>>;

// The one owner of everything the app keeps on this computer: the preference keys, the boxes
// "favorites", "watchlist", "watch_history", "catalog_cache" (lazy), "epg_cache",
// "settings_box" and the encrypted "secrets_vault", and the vault's key in the OS secret store.
// While the vault persists, the history and the catalogue cache (which hold stream URLs with the
// account inside) are sealed with the vault's cipher too.
//
// Made once per start attempt; `init` opens everything, after which the object serves the app
// until it exits. Everything runs on the UI thread; the owner keeps the object alive while any
// of its tasks runs. Failures reach the caller as the error of the awaited task.
class AppStorage {
 public:
  // Name of the OS secret-store entry that holds the vault's key (Base64 of 32 bytes).
  static constexpr const char* kSecretsKeyEntry = "orvane_secrets_box_key";
  static constexpr int kMaxDeadStreamKeys = 25000;
  static constexpr int kMaxInboxReadIds = 250;
  static constexpr int kMaxInboxDismissed = 200;

  // The box folder under the app's data location.
  static QString defaultBoxFolder();

  AppStorage(std::shared_ptr<PreferenceStore> prefs, std::shared_ptr<SecretStore> secretStore,
             QString boxFolder = defaultBoxFolder());
  AppStorage(const AppStorage&) = delete;
  AppStorage& operator=(const AppStorage&) = delete;

  // The loaded preference store; other parts read "active_playlist_id" through it.
  PreferenceStore& prefs() const { return *prefs_; }
  const std::shared_ptr<PreferenceStore>& sharedPrefs() const { return prefs_; }

  // Opens every box, reporting 0.08, 0.18, 0.32, 0.42, 0.52, 0.64, 0.76, 0.86, 0.94 and 1.0,
  // migrates older secrets and starts the EPG prune without waiting for it.
  QCoro::Task<void> init(std::function<void(double)> onProgress = {});
  // False when the vault of this run lives in memory only (no usable key).
  bool secretsPersistent() const { return secretsPersistent_; }

  // ---- Playlist profiles
  QCoro::Task<QList<PlaylistProfile>> loadPlaylists();
  QCoro::Task<void> savePlaylists(QList<PlaylistProfile> profiles);
  // A change of the stored list: the list as stored in, the list to store out (none keeps it).
  using PlaylistsChange =
      std::function<std::optional<QList<PlaylistProfile>>(QList<PlaylistProfile>)>;
  // Loads the list, applies `change` and saves the result as one step: no other save or update
  // of the list runs in between, so none of them works on a list another is still writing.
  // Gives the list as stored afterwards; a failure of `change` saves nothing.
  QCoro::Task<QList<PlaylistProfile>> updatePlaylists(PlaylistsChange change);
  std::optional<QString> activePlaylistId() const;
  QCoro::Task<void> setActivePlaylistId(std::optional<QString> id);
  QCoro::Task<std::optional<PlaylistProfile>> getActivePlaylist();
  QCoro::Task<QSet<QString>> playlistTombstones();
  QCoro::Task<void> rememberDeletedPlaylist(PlaylistProfile profile);
  QCoro::Task<void> forgetDeletedPlaylist(PlaylistProfile profile);

  // ---- Catalogue and EPG caches
  QCoro::Task<void> saveCatalog(CatalogSnapshot snapshot);
  // None for "no id given"; an empty id counts as given.
  QCoro::Task<std::optional<CatalogSnapshot>> loadCatalogAsync(std::optional<QString> playlistId);
  // The memory copy when it fits; never touches the disk.
  std::optional<CatalogSnapshot> loadCatalog(const std::optional<QString>& playlistId) const;
  QCoro::Task<void> clearCatalog();
  QCoro::Task<void> clearEpg();
  QCoro::Task<void> clearAllCaches();
  QCoro::Task<void> saveEpg(QString key, QList<EpgProgram> programs);
  QList<EpgProgram> loadEpg(const QString& key) const;
  QCoro::Task<void> pruneExpiredEpg();

  // ---- Favourites, watchlist and history (lists newest first)
  QList<FavoriteEntry> getFavorites() const;
  QList<FavoriteEntry> getWatchlist() const;
  QCoro::Task<void> toggleFavorite(FavoriteEntry entry);
  QCoro::Task<void> toggleWatchlist(FavoriteEntry entry);
  QCoro::Task<void> setFavoriteFolder(QString id, std::optional<QString> folder);
  QCoro::Task<void> pruneFavorites(QSet<QString> keep);
  QCoro::Task<void> pruneWatchlist(QSet<QString> keep);
  QList<WatchProgress> getHistory() const;
  QCoro::Task<void> saveProgress(WatchProgress progress);
  QCoro::Task<void> deleteProgress(QString id);
  QCoro::Task<void> deleteProgressMany(QStringList ids);
  QCoro::Task<void> clearHistory();

  // ---- Settings box
  // The raw value under the key taken as T (bool, qint64, int, double, QString), or none.
  template <typename T>
  std::optional<T> getSetting(const QString& key) const;
  std::optional<BoxValue> rawSetting(const QString& key) const;
  QCoro::Task<void> setSetting(QString key, BoxValue value);
  QCoro::Task<void> setSetting(QString key, const QString& value);

  // ---- The settings of the table (setting_table.h)
  // The stored value under the setting's rules: the fallback when nothing or a value of
  // another kind is stored, or a value the setting does not accept.
  template <typename T>
  T setting(const Setting<T>& setting) const;
  // Stores the value as given; reading it back applies the rules.
  template <typename T>
  QCoro::Task<void> writeSetting(const Setting<T>& setting, T value);

  // Rebuilds the box file, so values that changes replaced are gone from the disk.
  QCoro::Task<void> compactFile();

  // Dead-stream keys: at most the first 25,000 of the given order are stored (duplicates once).
  QStringList deadStreamKeys() const;
  QCoro::Task<void> setDeadStreamKeys(QStringList keys);

  // Browse keys ("liveCountry", "livePack", "vodGroup", "vodPack", "seriesGroup") to values.
  QMap<QString, QString> catalogBrowse() const;
  std::optional<QString> catalogBrowseValue(const QString& key) const;
  // A none or empty value removes the key.
  QCoro::Task<void> setCatalogBrowseValues(QMap<QString, std::optional<QString>> values);
  QCoro::Task<void> setCatalogBrowseValue(std::optional<QString> value);

  QStringList getInboxReadIds() const;
  QCoro::Task<void> setInboxReadIds(QStringList ids);
  InboxDismissed getInboxDismissed() const;
  QCoro::Task<void> setInboxDismissed(InboxDismissed dismissed);

  // ---- Parental PIN
  // The stored record (or an older plain PIN), or none.
  QCoro::Task<std::optional<QString>> parentalPin();
  QCoro::Task<bool> hasParentalPin();
  // An older plain PIN that matches is stored again as a record.
  QCoro::Task<bool> parentalPinMatches(QString typedPin);
  // None or empty removes the PIN.
  QCoro::Task<void> setParentalPin(std::optional<QString> pin);

 private:
  QCoro::Task<void> openBoxes(const std::function<void(double)>& mark);
  // How a box sealed while the vault persists opens in this run.
  enum class SealedForm { plain, sealed, memory };
  QCoro::Task<SealedForm> prepareSealedBox(QString name);
  QCoro::Task<std::shared_ptr<Box>> openSealedBox(QString name);
  QCoro::Task<void> ensureCatalog();
  QCoro::Task<std::optional<BoxValue>> catalogValue(const std::optional<QString>& playlistId);
  QCoro::Task<std::optional<CatalogSnapshot>> readOlderCatalog(boost::json::object map,
                                                               std::optional<QString> playlistId);
  std::optional<CatalogSnapshot> finishCatalog(std::optional<CatalogSnapshot> snapshot,
                                               const std::optional<QString>& playlistId);
  std::optional<CatalogSnapshot> readCatalogMap(const boost::json::object& map,
                                                const std::optional<QString>& playlistId);
  QCoro::Task<std::optional<QByteArray>> secretsCipher();
  QCoro::Task<void> openSecretsBox();
  QCoro::Task<void> migrateSecretsIfNeeded();
  // Moves the credentials of URLs a run without a persistent vault left in the list into the
  // vault; does nothing while the vault lives in memory.
  QCoro::Task<void> sealCredentialUrls();
  QCoro::Task<void> storeProfileSecrets(const PlaylistProfile& profile, boost::json::object& json);
  QCoro::Task<void> dropOrphanSecrets(const QSet<QString>& ids);
  QCoro::Task<void> writePlaylists(QList<PlaylistProfile> profiles);
  QStringList orderedTombstones() const;
  QCoro::Task<void> writeTombstones(const QStringList& keys);
  QCoro::Task<void> toggleEntry(std::shared_ptr<Box> box, FavoriteEntry entry);
  QCoro::Task<void> pruneBox(std::shared_ptr<Box> box, QSet<QString> keep);

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<SecretStore> secretStore_;
  QString boxFolder_;

  std::shared_ptr<Box> favorites_;
  std::shared_ptr<Box> watchlist_;
  std::shared_ptr<Box> history_;
  std::shared_ptr<LazyBox> catalog_;
  std::shared_ptr<Box> epg_;
  std::shared_ptr<Box> settings_;
  std::shared_ptr<Box> secrets_;
  bool secretsPersistent_ = false;
  // The vault's cipher while it persists; the history and the catalogue cache are sealed with it.
  std::optional<BoxCipher> cacheCipher_;
  bool sealedThisStart_ = false;
  bool catalogOpen_ = false;
  // Saves and updates of the profile list run one at a time: interleaved, an older list could
  // land last, and its clean-up could drop the secrets of a profile only the newer list holds.
  std::unique_ptr<AsyncMutex> playlistSaves_ = std::make_unique<AsyncMutex>();
  std::optional<CatalogSnapshot> lastCatalog_;
};

template <>
std::optional<bool> AppStorage::getSetting<bool>(const QString& key) const;
template <>
std::optional<qint64> AppStorage::getSetting<qint64>(const QString& key) const;
template <>
std::optional<int> AppStorage::getSetting<int>(const QString& key) const;
template <>
std::optional<double> AppStorage::getSetting<double>(const QString& key) const;
template <>
std::optional<QString> AppStorage::getSetting<QString>(const QString& key) const;

template <>
bool AppStorage::setting(const Setting<bool>& setting) const;
template <>
int AppStorage::setting(const Setting<int>& setting) const;
template <>
QString AppStorage::setting(const Setting<QString>& setting) const;
template <>
QStringList AppStorage::setting(const Setting<QStringList>& setting) const;
template <>
StreamFormat AppStorage::setting(const Setting<StreamFormat>& setting) const;
template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<bool>& setting, bool value);
template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<int>& setting, int value);
template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<QString>& setting, QString value);
template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<QStringList>& setting, QStringList value);
template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<StreamFormat>& setting,
                                           StreamFormat value);

}  // namespace orvane
