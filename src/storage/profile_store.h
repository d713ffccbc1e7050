#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <boost/json/fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

#include "storage/box_cipher.h"
#include "core/utils/async_mutex.h"
#include "models/playlist_profile.h"

namespace orvane {

class Box;
class PreferenceStore;
class SecretStore;

// The playlist profiles with their secrets: the list and the active id in the preference store,
// the passwords, URLs that carry a password and the parental PIN in the encrypted box
// "secrets_vault", whose key lives in the OS secret store; the list keeps such a URL with the
// password's value emptied. Without a usable key the vault of this run lives in memory only,
// and no password reaches the disk: the viewer gives it again after a restart. The PIN's salted
// record is kept in the preferences too, so that a run without the vault still asks for the PIN
// its locks were set under. Opened by AppStorage; UI thread only.
class ProfileStore {
 public:
  // Name of the OS secret-store entry that holds the vault's key (Base64 of 32 bytes).
  static constexpr const char* kSecretsKeyEntry = "orvane_secrets_box_key";

  ProfileStore(std::shared_ptr<PreferenceStore> prefs, std::shared_ptr<SecretStore> secretStore);
  ~ProfileStore();

  // Opens the vault (made, sealed in place or started anew as needed).
  QCoro::Task<void> openVault();
  // The vault's cipher while the vault persists; it seals the history and the catalogue cache.
  const std::optional<BoxCipher>& vaultCipher() const { return cacheCipher_; }
  // Moves secrets older versions kept in the preference store into the vault.
  QCoro::Task<void> moveSecretsIntoVault();
  // False when the vault of this run lives in memory only (no usable key).
  bool secretsPersistent() const { return secretsPersistent_; }
  // The passwords held by a vault that lives in memory only, which must not reach the disk in
  // any other form either; empty while the vault persists.
  QStringList unkeptSecrets() const;

  // Whether a URL carries a password (in its user information, a "password" value or a panel
  // account in its path: "/live/USER/PASS/...", "/USER/PASS/123").
  static bool carriesPassword(const QString& url);
  // The URL as the profile list keeps it: the password's value emptied, all else as it was.
  static QString withheldPassword(const QString& url);
  // A profile whose password this run does not hold: an Xtream account without one, or an M3U
  // URL whose password was withheld. Without a persistent vault that is a profile of an earlier
  // run, whose password must be asked for again.
  static bool lacksPassword(const PlaylistProfile& profile);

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
  // The tombstones as stored: source keys, each in the form `tombstoneOf` gives.
  QCoro::Task<QSet<QString>> playlistTombstones();
  QCoro::Task<void> rememberDeletedPlaylist(PlaylistProfile profile);
  QCoro::Task<void> forgetDeletedPlaylist(PlaylistProfile profile);
  // The form a tombstone keeps of a source key: the key itself, or, when its address carries a
  // password, a SHA-256 of it ("m3u|sha256:<hex>"), so no password reaches the preferences.
  static QString tombstoneOf(const QString& sourceKey);
  // Whether a source key is among the tombstones, in either form.
  static bool isTombstoned(const QString& sourceKey, const QSet<QString>& tombstones);

  // The stored record (or an older plain PIN), or none.
  QCoro::Task<std::optional<QString>> parentalPin();
  QCoro::Task<bool> hasParentalPin();
  // An older plain PIN that matches is stored again as a record.
  QCoro::Task<bool> parentalPinMatches(QString typedPin);
  // None or empty removes the PIN.
  QCoro::Task<void> setParentalPin(std::optional<QString> pin);

 private:
  QCoro::Task<std::optional<QByteArray>> secretsCipher();
  QCoro::Task<void> migrateSecretsIfNeeded();
  // Puts the PIN's record beside the preferences where only the vault (or an older plain
  // preference) held the PIN; gives whether a plain PIN left the preferences.
  QCoro::Task<bool> copyParentalPinRecord();
  QCoro::Task<void> storeParentalPinRecord(QString record);
  // Moves the credentials of URLs a run without a persistent vault left in the list into the
  // vault; does nothing while the vault lives in memory.
  // Gives whether it changed the list.
  QCoro::Task<bool> sealCredentialUrls();
  QCoro::Task<void> storeProfileSecrets(const PlaylistProfile& profile, boost::json::object& json);
  QCoro::Task<void> dropOrphanSecrets(const QSet<QString>& ids);
  QCoro::Task<void> writePlaylists(QList<PlaylistProfile> profiles);
  QStringList orderedTombstones() const;
  QCoro::Task<void> writeTombstones(const QStringList& keys);
  // Rewrites tombstones an older version stored with a password in their hashed form; gives
  // whether it did.
  QCoro::Task<bool> sealTombstones();

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<SecretStore> secretStore_;
  std::shared_ptr<Box> secrets_;
  bool secretsPersistent_ = false;
  std::optional<BoxCipher> cacheCipher_;
  // Saves and updates of the profile list run one at a time: interleaved, an older list could
  // land last, and its clean-up could drop the secrets of a profile only the newer list holds.
  std::unique_ptr<AsyncMutex> playlistSaves_ = std::make_unique<AsyncMutex>();
};

}  // namespace orvane
