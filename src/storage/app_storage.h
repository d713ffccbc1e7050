#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orvane {

class BoxSealing;
class CatalogCache;
class GuideCache;
class LibraryStore;
class PreferenceStore;
class ProfileStore;
class SecretStore;
class SettingsStore;
class StorageNotices;

// The one owner of everything the app keeps on this computer, in stores by concern: the
// profiles with the vault (profile_store.h), the catalogue cache (catalog_cache.h), the guide
// cache (guide_cache.h), the viewer's lists (library_store.h) and the settings
// (settings_store.h), all in one box database plus the preference store. While the vault
// persists, the history and the catalogue cache (which hold stream URLs with the account inside)
// are sealed with the vault's cipher too; without it, no account inside a stream address is
// written to them. The data folder, the box folder and the preferences' folder are the owner's
// only. Include the header of the store you use.
//
// Made once per start attempt; `init` opens everything, after which the object serves the app
// until it exits. Everything runs on the UI thread; the owner keeps the object alive while any
// of its tasks runs. Failures reach the caller as the error of the awaited task; what the viewer
// must hear of them (a change that could not be saved, a damaged file replaced) is raised in
// `notices()` as well. A box database that does not read is set aside and started afresh with
// whatever of it still reads; a write-ahead log that does not read is set aside, and the
// database opens without the changes it held.
class AppStorage {
 public:
  // The box folder under the app's data location.
  static QString defaultBoxFolder();

  AppStorage(std::shared_ptr<PreferenceStore> prefs, std::shared_ptr<SecretStore> secretStore,
             QString boxFolder = defaultBoxFolder());
  ~AppStorage();
  AppStorage(const AppStorage&) = delete;
  AppStorage& operator=(const AppStorage&) = delete;

  // The loaded preference store; other parts read "active_playlist_id" through it.
  PreferenceStore& prefs() const { return *prefs_; }
  const std::shared_ptr<PreferenceStore>& sharedPrefs() const { return prefs_; }

  // Opens every box, reporting 0.08, 0.18, 0.32, 0.42, 0.52, 0.64, 0.76, 0.86, 0.94 and 1.0,
  // migrates older secrets and starts the EPG prune without waiting for it.
  QCoro::Task<void> init(std::function<void(double)> onProgress = {});

  ProfileStore& profiles() const { return *profiles_; }
  CatalogCache& catalogCache() const { return *catalog_; }
  GuideCache& guideCache() const { return *guide_; }
  LibraryStore& library() const { return *library_; }
  SettingsStore& settings() const { return *settings_; }

  // Empties the catalogue and the guide caches.
  QCoro::Task<void> clearAllCaches();

  // What the viewer must be told about local storage.
  StorageNotices& notices() const { return *notices_; }

 private:
  void makeStores();
  // Makes the app's data folder, which holds the box folder, readable by its owner only.
  void ownDataFolder() const;
  QCoro::Task<void> openAll(const std::function<void(double)>& mark);
  QCoro::Task<void> openBoxes(const std::function<void(double)>& mark);
  void listenForWriteFailures();
  // Tells of each write-ahead log the box store set aside while opening.
  void raiseLogsSetAside();
  // Tells the viewer of sealed values that were changed on disk and left out at open.
  void tellValuesLeftOut();

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<SecretStore> secretStore_;
  QString boxFolder_;
  std::unique_ptr<StorageNotices> notices_;
  std::unique_ptr<BoxSealing> sealing_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<ProfileStore> profiles_;
  std::unique_ptr<LibraryStore> library_;
  std::unique_ptr<CatalogCache> catalog_;
  std::unique_ptr<GuideCache> guide_;
};

}  // namespace orvane
