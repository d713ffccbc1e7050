#include "storage/profile_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

#include <boost/json.hpp>

#include "core/errors/parse_exception.h"
#include "storage/box.h"
#include "storage/box_exception.h"
#include "storage/box_store.h"
#include "storage/preference_store.h"
#include "storage/secret_store.h"
#include "storage/store_helpers.h"
#include "core/utils/json_rules.h"
#include "core/utils/parental_pin_record.h"
#include "core/utils/log.h"
#include "core/utils/text_rules.h"
#include "core/utils/url_redaction.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kSecretsBox = "secrets_vault";

// Preference keys.
constexpr const char* kActivePlaylistId = "active_playlist_id";
constexpr const char* kPlaylistsLocal = "playlists_local";
constexpr const char* kTombstones = "playlist_tombstones_v1";
constexpr const char* kOlderParentalPin = "parental_pin_local";
// The PIN record (a salted digest, no secret in itself) beside the vault's copy: read by every run,
// also one whose vault lives in memory, so a lock never outlives its PIN.
constexpr const char* kParentalPinRecord = "parental_pin_record_v1";
constexpr const char* kSecretsMigrated = "secrets_migrated_v1";

// Vault keys.
constexpr const char* kParentalPin = "parental_pin";
constexpr const char* kPasswordPrefix = "playlist_pwd_";
constexpr const char* kPlaylistUrlPrefix = "playlist_m3u_";

// ---- Playlist URLs that carry a password keep it in the vault.

QString queryKeyOf(QStringView part) {
  const QStringView rawKey = part.left(part.indexOf(QLatin1Char('=')));
  return QUrl::fromPercentEncoding(rawKey.toUtf8().replace('+', ' ')).trimmed().toLower();
}

bool isCredentialKey(QStringView part) {
  const QString key = queryKeyOf(part);
  return key == QLatin1String("username") || key == QLatin1String("password");
}

bool isPasswordKey(QStringView part) { return queryKeyOf(part) == QLatin1String("password"); }

QStringView queryValueOf(QStringView part) {
  const qsizetype equals = part.indexOf(QLatin1Char('='));
  return equals < 0 ? QStringView() : part.mid(equals + 1);
}

// The form the list kept before: user information and both credential keys removed.
QString withoutCredentials(const QString& url) {
  QUrl parsed(url);
  parsed.setUserInfo(QString());
  const QString query = parsed.query(QUrl::FullyEncoded);
  QStringList kept;
  for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
    if (!part.isEmpty() && !isCredentialKey(part)) kept.append(part.toString());
  }
  if (kept.isEmpty()) {
    parsed.setQuery(QString());
  } else {
    parsed.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
  }
  return parsed.toString(QUrl::FullyEncoded);
}

// The password of a panel account in the address's path ("/live/USER/PASS/...",
// "/USER/PASS/123"), percent-encoded as the path holds it; empty when there is none or it was
// withheld.
QString pathPasswordOf(const QUrl& parsed) {
  const QString path = parsed.path(QUrl::FullyEncoded);
  const std::optional<qsizetype> at = panelPasswordSegment(path);
  return at ? path.split(QLatin1Char('/')).value(*at) : QString();
}

// The address with the password of a panel account in its path emptied.
void withholdPathPassword(QUrl& parsed) {
  const QString path = parsed.path(QUrl::FullyEncoded);
  const std::optional<qsizetype> at = panelPasswordSegment(path);
  if (!at) return;
  QStringList segments = path.split(QLatin1Char('/'));
  segments[*at].clear();
  parsed.setPath(segments.join(QLatin1Char('/')), QUrl::StrictMode);
}

// The passwords an address carries: in its user information, in its path as a panel's account
// and as values of "password".
QStringList passwordsOf(const QString& url) {
  QStringList out;
  const QUrl parsed(url);
  if (!parsed.isValid()) return out;
  if (!parsed.password().isEmpty()) out.append(parsed.password(QUrl::FullyDecoded));
  if (const QString inPath = pathPasswordOf(parsed); !inPath.isEmpty())
    out.append(QUrl::fromPercentEncoding(inPath.toUtf8()));
  const QString query = parsed.query(QUrl::FullyEncoded);
  for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
    if (!isPasswordKey(part)) continue;
    const QString value =
        QUrl::fromPercentEncoding(queryValueOf(part).toUtf8().replace('+', ' '));
    if (!value.isEmpty()) out.append(value);
  }
  return out;
}

}  // namespace

ProfileStore::ProfileStore(std::shared_ptr<PreferenceStore> prefs,
                           std::shared_ptr<SecretStore> secretStore)
    : prefs_(std::move(prefs)), secretStore_(std::move(secretStore)) {}

ProfileStore::~ProfileStore() = default;

bool ProfileStore::carriesPassword(const QString& url) { return !passwordsOf(url).isEmpty(); }

QString ProfileStore::withheldPassword(const QString& url) {
  QUrl parsed(url);
  if (!parsed.isValid()) return url;
  if (!parsed.password().isEmpty()) parsed.setPassword(QString());
  withholdPathPassword(parsed);
  const QString query = parsed.query(QUrl::FullyEncoded);
  if (!query.isEmpty()) {
    QStringList parts;
    for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
      const qsizetype equals = part.indexOf(QLatin1Char('='));
      if (!isPasswordKey(part)) {
        parts.append(part.toString());
      } else {
        parts.append((equals < 0 ? part : part.left(equals)).toString() + u'=');
      }
    }
    parsed.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
  }
  return parsed.toString(QUrl::FullyEncoded);
}

bool ProfileStore::lacksPassword(const PlaylistProfile& profile) {
  switch (profile.type) {
    case PlaylistType::xtream:
      return !profile.password || profile.password->isEmpty();
    case PlaylistType::m3uUrl: {
      // Withheld: a password key without a value, or a user without a password.
      if (!profile.m3uUrl) return false;
      const QUrl parsed(*profile.m3uUrl);
      if (!parsed.userName().isEmpty() && parsed.password().isEmpty()) return true;
      if (panelPasswordSegment(parsed.path(QUrl::FullyEncoded)) && pathPasswordOf(parsed).isEmpty())
        return true;
      const QString query = parsed.query(QUrl::FullyEncoded);
      for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
        if (isPasswordKey(part) && queryValueOf(part).isEmpty()) return true;
      }
      return false;
    }
    case PlaylistType::m3uFile:
      break;
  }
  return false;
}

QStringList ProfileStore::unkeptSecrets() const {
  if (secretsPersistent_ || !secrets_) return {};
  QStringList out;
  for (auto it = secrets_->entries().cbegin(); it != secrets_->entries().cend(); ++it) {
    if (!it->is_string() || it->get_string().empty()) continue;
    const QString value = jsonText(it->get_string());
    if (it.key().startsWith(QLatin1String(kPasswordPrefix))) out.append(value);
    if (it.key().startsWith(QLatin1String(kPlaylistUrlPrefix))) out.append(passwordsOf(value));
  }
  out.removeDuplicates();
  return out;
}

QCoro::Task<void> ProfileStore::moveSecretsIntoVault() {
  co_await migrateSecretsIfNeeded();
  const bool pinPlainBefore = co_await copyParentalPinRecord();
  const bool urlsSealed = co_await sealCredentialUrls();
  const bool tombstonesSealed = co_await sealTombstones();
  if (!urlsSealed && !tombstonesSealed && !pinPlainBefore) co_return;
  // The copy kept beside the file is the one from before: it held them too.
  try {
    co_await prefs_->rewrite();
  } catch (const BoxException&) {
    // Replaced at the next change all the same.
  }
}

// ---------------------------------------------------------------- vault

QCoro::Task<std::optional<QByteArray>> ProfileStore::secretsCipher() {
  try {
    const QString entryName = q(kSecretsKeyEntry);
    const std::optional<QString> entry = co_await secretStore_->readSecret(entryName);
    QString text = entry ? *entry : QString();
    if (text.isEmpty()) {
      QByteArray fresh(BoxCipher::kKeySize, Qt::Uninitialized);
      QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(fresh.data()),
                                            BoxCipher::kKeySize / 4);
      text = QString::fromLatin1(fresh.toBase64());
      co_await secretStore_->writeSecret(entryName, text);
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != BoxCipher::kKeySize) co_return std::nullopt;
    co_return decoded.decoded;
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<void> ProfileStore::openVault() {
  BoxStore& store = BoxStore::instance();
  const QString name = q(kSecretsBox);
  const std::optional<QByteArray> key = co_await secretsCipher();
  if (!key) {
    // No usable key: this run keeps its secrets in memory and leaves the disk alone.
    secrets_ = BoxStore::memoryBox(name);
    secretsPersistent_ = false;
    cacheCipher_.reset();
    co_return;
  }
  const BoxCipher cipher(*key);
  bool opened = false;
  try {
    secrets_ = co_await store.openBox(name, cipher);
    opened = true;
  } catch (const BoxException& e) {
    // A damaged file (a marker changed on disk) is the start's to recover, with a notice.
    if (e.fault() == StorageFault::damaged) throw;
    // Not readable with the key: tried next as a vault written without one.
  } catch (...) {
    // Not readable with the key: tried next as a vault written without one.
  }
  if (!opened) {
    // A vault written without a cipher: sealed in place, in one step, entries kept.
    try {
      if (store.isBoxOpen(name)) store.box(name)->close();
      secrets_ = co_await store.encryptBox(name, cipher);
      opened = true;
    } catch (const BoxException& e) {
      if (e.fault() == StorageFault::damaged) throw;
      // Not that either: started afresh below.
    } catch (...) {
      // Not that either: started afresh below.
    }
  }
  if (!opened) {
    // Not readable at all (another key, damage): start an empty vault.
    try {
      co_await store.deleteBoxFromDisk(name);
    } catch (...) {
      qCWarning(lcStorage, "the unreadable vault could not be removed: %s",
                qUtf8Printable(failureText(std::current_exception())));
    }
    secrets_ = co_await store.openBox(name, cipher);
  }
  secretsPersistent_ = true;
  cacheCipher_ = cipher;
}

QCoro::Task<void> ProfileStore::migrateSecretsIfNeeded() {
  if (!secretsPersistent_) co_return;
  if (prefs_->getBool(q(kSecretsMigrated)).value_or(false)) co_return;

  const QString olderPin = prefs_->getString(q(kOlderParentalPin)).value_or(QString());
  if (!olderPin.isEmpty()) {
    co_await secrets_->put(q(kParentalPin), toJsonString(olderPin));
    co_await prefs_->remove(q(kOlderParentalPin));
  }

  const QString stored = prefs_->getString(q(kPlaylistsLocal)).value_or(QString());
  std::optional<json::value> parsed = parseText(BoxValue(toJsonString(stored)));
  // A value that is not a list is left for loadPlaylists to report; it must not stop the start.
  if (parsed && parsed->is_array()) {
    for (json::value& element : parsed->get_array()) {
      // Elements that are not profile objects are kept as they are; loadPlaylists skips them.
      if (!element.is_object()) continue;
      json::object& profile = element.get_object();
      const json::value* id = profile.if_contains("id");
      const json::value* password = profile.if_contains("password");
      if (id && id->is_string()) {
        const QString profileId = jsonText(id->get_string());
        if (password && password->is_string() && !password->get_string().empty()) {
          co_await secrets_->put(q(kPasswordPrefix) + profileId, password->get_string());
        }
      }
      profile["password"] = nullptr;
    }
    co_await prefs_->setString(q(kPlaylistsLocal),
                               QString::fromStdString(json::serialize(*parsed)));
  }
  co_await prefs_->setBool(q(kSecretsMigrated), true);
}

QCoro::Task<bool> ProfileStore::sealCredentialUrls() {
  const QString stored = prefs_->getString(q(kPlaylistsLocal)).value_or(QString());
  std::optional<json::value> parsed = parseText(BoxValue(toJsonString(stored)));
  if (!parsed || !parsed->is_array()) co_return false;
  bool changed = false;
  for (json::value& element : parsed->get_array()) {
    if (!element.is_object()) continue;
    json::object& profile = element.get_object();
    const json::value* id = profile.if_contains("id");
    const json::value* url = profile.if_contains("m3uUrl");
    if (!id || !id->is_string() || !url || !url->is_string()) continue;
    const QString full = jsonText(url->get_string());
    if (!carriesPassword(full)) continue;
    co_await secrets_->put(q(kPlaylistUrlPrefix) + jsonText(id->get_string()), toJsonString(full));
    profile["m3uUrl"] = toJsonString(withheldPassword(full));
    changed = true;
  }
  if (!changed) co_return false;
  co_await prefs_->setString(q(kPlaylistsLocal), QString::fromStdString(json::serialize(*parsed)));
  co_return true;
}

// ---------------------------------------------------------------- profiles

QCoro::Task<QList<PlaylistProfile>> ProfileStore::loadPlaylists() {
  const QString stored = prefs_->getString(q(kPlaylistsLocal)).value_or(QString());
  if (stored.isEmpty()) co_return QList<PlaylistProfile>();
  const QByteArray utf8 = stored.toUtf8();
  json::value root = parseJsonText(std::string_view(utf8.constData(), size_t(utf8.size())));
  if (!root.is_array())
    throw ParseException(QStringLiteral("Unreadable JSON: profiles must be a list"));
  QList<PlaylistProfile> out;
  for (json::value& element : root.get_array()) {
    if (!element.is_object()) continue;
    json::object& object = element.get_object();
    const json::value* id = object.if_contains("id");
    if (!id || !id->is_string() || id->get_string().empty()) continue;
    const QString profileId = jsonText(id->get_string());
    const std::optional<BoxValue> password = secrets_->get(q(kPasswordPrefix) + profileId);
    if (password && password->is_string() && !password->get_string().empty()) {
      object["password"] = *password;
    }
    // The vault's URL counts only while the list still holds its form without the password
    // (or the older form without both credentials): the URL may have changed since.
    const std::optional<BoxValue> url = secrets_->get(q(kPlaylistUrlPrefix) + profileId);
    const json::value* listed = object.if_contains("m3uUrl");
    if (url && url->is_string() && !url->get_string().empty() && listed && listed->is_string()) {
      const QString full = jsonText(url->get_string());
      const QString shown = jsonText(listed->get_string());
      if (withheldPassword(full) == shown || withoutCredentials(full) == shown)
        object["m3uUrl"] = *url;
    }
    try {
      out.append(PlaylistProfile::fromJson(object));
    } catch (const ParseException&) {
      // A single unreadable profile is skipped.
    }
  }
  co_return out;
}

QCoro::Task<void> ProfileStore::storeProfileSecrets(const PlaylistProfile& profile,
                                                    json::object& object) {
  const QString passwordKey = q(kPasswordPrefix) + profile.id;
  if (profile.password && !profile.password->isEmpty()) {
    co_await secrets_->put(passwordKey, toJsonString(*profile.password));
  } else {
    co_await secrets_->remove(passwordKey);
  }
  object["password"] = nullptr;

  // The password of a URL goes where the others go; a vault that lives in memory forgets it at
  // exit, and the viewer is asked for it again.
  const QString urlKey = q(kPlaylistUrlPrefix) + profile.id;
  if (profile.m3uUrl && carriesPassword(*profile.m3uUrl)) {
    co_await secrets_->put(urlKey, toJsonString(*profile.m3uUrl));
    object["m3uUrl"] = toJsonString(withheldPassword(*profile.m3uUrl));
  } else {
    co_await secrets_->remove(urlKey);
  }
}

QCoro::Task<void> ProfileStore::dropOrphanSecrets(const QSet<QString>& ids) {
  QStringList orphans;
  for (const QString& key : secrets_->keys()) {
    for (const char* prefix : {kPasswordPrefix, kPlaylistUrlPrefix}) {
      if (key.startsWith(QLatin1String(prefix)) && !ids.contains(key.mid(int(qstrlen(prefix))))) {
        orphans.append(key);
      }
    }
  }
  if (!orphans.isEmpty()) co_await secrets_->removeAll(orphans);
}

QCoro::Task<void> ProfileStore::savePlaylists(QList<PlaylistProfile> profiles) {
  co_await playlistSaves_->lock();
  std::exception_ptr failure;
  try {
    co_await writePlaylists(std::move(profiles));
  } catch (...) {
    failure = std::current_exception();
  }
  playlistSaves_->unlock();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<QList<PlaylistProfile>> ProfileStore::updatePlaylists(PlaylistsChange change) {
  co_await playlistSaves_->lock();
  std::exception_ptr failure;
  QList<PlaylistProfile> stored;
  try {
    stored = co_await loadPlaylists();
    std::optional<QList<PlaylistProfile>> next = change(stored);
    if (next) {
      co_await writePlaylists(*next);
      stored = std::move(*next);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  playlistSaves_->unlock();
  if (failure) std::rethrow_exception(failure);
  co_return stored;
}

QCoro::Task<void> ProfileStore::writePlaylists(QList<PlaylistProfile> profiles) {
  json::array list;
  QSet<QString> ids;
  for (const PlaylistProfile& profile : profiles) {
    json::object object = profile.toJson();
    co_await storeProfileSecrets(profile, object);
    ids.insert(profile.id);
    list.emplace_back(std::move(object));
  }
  co_await prefs_->setString(q(kPlaylistsLocal), QString::fromStdString(json::serialize(list)));
  // The secrets of profiles that are no longer listed are not kept.
  co_await dropOrphanSecrets(ids);
}

std::optional<QString> ProfileStore::activePlaylistId() const {
  return prefs_->getString(q(kActivePlaylistId));
}

QCoro::Task<void> ProfileStore::setActivePlaylistId(std::optional<QString> id) {
  if (!id) return prefs_->remove(q(kActivePlaylistId));
  return prefs_->setString(q(kActivePlaylistId), *id);
}

QCoro::Task<std::optional<PlaylistProfile>> ProfileStore::getActivePlaylist() {
  const std::optional<QString> active = activePlaylistId();
  if (!active) co_return std::nullopt;
  const QList<PlaylistProfile> profiles = co_await loadPlaylists();
  for (const PlaylistProfile& profile : profiles) {
    if (profile.id == *active) co_return profile;
  }
  if (profiles.isEmpty()) co_return std::nullopt;
  co_return profiles.first();
}

QStringList ProfileStore::orderedTombstones() const {
  const std::optional<QString> stored = prefs_->getString(q(kTombstones));
  const std::optional<json::value> parsed =
      parseText(stored ? std::optional<BoxValue>(toJsonString(*stored)) : std::nullopt);
  if (!parsed || !parsed->is_array()) return {};
  QStringList keys = itemsAsText(parsed->get_array(), true);
  keys.removeDuplicates();
  return keys;
}

QCoro::Task<void> ProfileStore::writeTombstones(const QStringList& keys) {
  if (keys.isEmpty()) return prefs_->remove(q(kTombstones));
  return prefs_->setString(q(kTombstones), jsonText(jsonArrayText(keys)));
}

QCoro::Task<QSet<QString>> ProfileStore::playlistTombstones() {
  const QStringList keys = orderedTombstones();
  co_return QSet<QString>(keys.cbegin(), keys.cend());
}

QString ProfileStore::tombstoneOf(const QString& sourceKey) {
  static const QString kM3u = QStringLiteral("m3u|");
  if (!sourceKey.startsWith(kM3u) || !carriesPassword(sourceKey.mid(kM3u.size())))
    return sourceKey;
  const QByteArray digest =
      QCryptographicHash::hash(sourceKey.toUtf8(), QCryptographicHash::Sha256).toHex();
  return kM3u + QStringLiteral("sha256:") + QString::fromLatin1(digest);
}

bool ProfileStore::isTombstoned(const QString& sourceKey, const QSet<QString>& tombstones) {
  return tombstones.contains(sourceKey) || tombstones.contains(tombstoneOf(sourceKey));
}

QCoro::Task<void> ProfileStore::rememberDeletedPlaylist(PlaylistProfile profile) {
  const std::optional<QString> key = profile.sourceKey();
  if (!key) co_return;
  const QString stored = tombstoneOf(*key);
  QStringList keys = orderedTombstones();
  if (keys.contains(stored)) co_return;
  keys.append(stored);
  co_await writeTombstones(keys);
}

QCoro::Task<void> ProfileStore::forgetDeletedPlaylist(PlaylistProfile profile) {
  const std::optional<QString> key = profile.sourceKey();
  if (!key) co_return;
  QStringList keys = orderedTombstones();
  keys.removeAll(*key);
  keys.removeAll(tombstoneOf(*key));
  co_await writeTombstones(keys);
}

QCoro::Task<bool> ProfileStore::sealTombstones() {
  const QStringList keys = orderedTombstones();
  QStringList sealed;
  for (const QString& key : keys) {
    const QString stored = tombstoneOf(key);
    if (!sealed.contains(stored)) sealed.append(stored);
  }
  if (sealed == keys) co_return false;
  try {
    co_await writeTombstones(sealed);
  } catch (const BoxException&) {
    // The start goes on; the notices tell of the failed write, and the next start tries again.
    co_return false;
  }
  co_return true;
}

// ---------------------------------------------------------------- parental PIN

QCoro::Task<std::optional<QString>> ProfileStore::parentalPin() {
  // The preference first: it holds the PIN set last, whether or not that run's vault persisted.
  const std::optional<QString> record = prefs_->getString(q(kParentalPinRecord));
  if (record && !record->isEmpty()) co_return record;
  const std::optional<BoxValue> stored = secrets_->get(q(kParentalPin));
  if (stored && stored->is_string() && !stored->get_string().empty()) {
    co_return jsonText(stored->get_string());
  }
  co_return prefs_->getString(q(kOlderParentalPin));
}

QCoro::Task<bool> ProfileStore::hasParentalPin() {
  const std::optional<QString> pin = co_await parentalPin();
  co_return pin && !pin->isEmpty();
}

QCoro::Task<bool> ProfileStore::parentalPinMatches(QString typedPin) {
  const std::optional<QString> stored = co_await parentalPin();
  if (!stored || stored->isEmpty()) co_return false;
  if (!parentalPinRecordMatches(*stored, typedPin)) co_return false;
  // An older plain PIN is kept as a salted record from now on.
  if (!isParentalPinRecord(*stored)) {
    co_await setParentalPin(trimText(typedPin));
  }
  co_return true;
}

QCoro::Task<void> ProfileStore::storeParentalPinRecord(QString record) {
  co_await secrets_->put(q(kParentalPin), toJsonString(record));
  co_await prefs_->setString(q(kParentalPinRecord), record);
}

QCoro::Task<bool> ProfileStore::copyParentalPinRecord() {
  const std::optional<QString> inPrefs = prefs_->getString(q(kParentalPinRecord));
  if (inPrefs && !inPrefs->isEmpty()) co_return false;
  // Older versions kept the PIN in the vault only (or as plain text in the preferences): a run
  // whose vault lives in memory would find the locks without their PIN.
  const std::optional<QString> stored = co_await parentalPin();
  if (!stored || stored->isEmpty()) co_return false;
  const bool plainInPrefs = prefs_->containsKey(q(kOlderParentalPin));
  try {
    // A plain PIN goes beside the preferences only as its salted record. Named first: GCC 12
    // may destroy a temporary inside co_await twice.
    const QString record = isParentalPinRecord(*stored) ? *stored : hashParentalPin(*stored);
    co_await storeParentalPinRecord(record);
    co_await prefs_->remove(q(kOlderParentalPin));
  } catch (const BoxException&) {
    // The write failure is logged and told by the stores' sinks; the next start tries again.
    co_return false;
  }
  co_return plainInPrefs;
}

QCoro::Task<void> ProfileStore::setParentalPin(std::optional<QString> pin) {
  if (pin && !pin->isEmpty()) {
    co_await storeParentalPinRecord(hashParentalPin(*pin));
  } else {
    co_await secrets_->remove(q(kParentalPin));
    co_await prefs_->remove(q(kParentalPinRecord));
  }
  co_await prefs_->remove(q(kOlderParentalPin));
}

}  // namespace orvane
