/*
 * Keeps the app's persistent state in several named boxes of the shared BoxStore, plus a
 * preference store and a secret store. init must finish before the other methods run, because it
 * assigns every box they use. It opens the vault first; the vault's key becomes cacheCipher_,
 * which seals the watch history and the catalogue cache. After that, init moves older secrets into
 * the vault and starts a detached EPG prune. Playlist profiles are kept as JSON text in
 * preferences, while their passwords and any URLs that carry credentials are kept in the vault
 * under keys that end in the profile id. Catalogue snapshots are also held in memory in
 * lastCatalog_, and the heavy JSON encoding and parsing runs on background workers, with an inline
 * fallback.
 */
#include "core/storage/app_storage.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <climits>

#include "core/errors/parse_exception.h"
#include "core/storage/box_exception.h"
#include "core/storage/box_store.h"
#include "core/utils/background.h"
#include "core/utils/json_rules.h"
#include "core/utils/parental_pin_record.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace json = boost::json;
using namespace std::chrono_literals;

namespace {

// Boxes.
constexpr const char* kFavoritesBox = "favorites";
constexpr const char* kWatchlistBox = "watchlist";
// Opened through openSealedBox, so it is sealed with the vault's cipher whenever the vault
// persists.
constexpr const char* kHistoryBox = "watch_history";
// Opened lazily through ensureCatalog and sealed in the same way as the history box.
constexpr const char* kCatalogBox = "catalog_cache";
constexpr const char* kEpgBox = "epg_cache";
constexpr const char* kSettingsBox = "settings_box";
// Opened by openSecretsBox with a cipher whose key comes from the secret store, not from
// cacheCipher_.
constexpr const char* kSecretsBox = "secrets_vault";
// Deleted from disk at every start; a failure to delete it is ignored.
constexpr const char* kOlderChannelListsBox = "channel_lists_v1";

// Preference keys.
constexpr const char* kActivePlaylistId = "active_playlist_id";
// The profile list as JSON text. Password fields are null, and URLs that carry credentials are
// stored in stripped form while the vault persists.
constexpr const char* kPlaylistsLocal = "playlists_local";
// A JSON array of profile source keys, in insertion order and without duplicates.
constexpr const char* kTombstones = "playlist_tombstones_v1";
// A plain PIN from older runs. It is still read as a fallback until setParentalPin or the
// migration removes it.
constexpr const char* kOlderParentalPin = "parental_pin_local";
// Set only by migrateSecretsIfNeeded, and only in a run whose vault persists.
constexpr const char* kSecretsMigrated = "secrets_migrated_v1";

// Vault keys.
constexpr const char* kParentalPin = "parental_pin";
// Followed by the profile id. dropOrphanSecrets removes any entry whose suffix is no longer a
// listed id.
constexpr const char* kPasswordPrefix = "playlist_pwd_";
// Holds the full URL, credentials included. The list keeps only the stripped form.
constexpr const char* kPlaylistUrlPrefix = "playlist_m3u_";

// Settings box keys.
constexpr const char* kDeadStreamKeys = "dead_stream_keys_v1";
// Stored as JSON text of an object that maps a browse key to its value.
constexpr const char* kCatalogBrowse = "catalog_browse_v1";
// Stored as JSON text of an array. getInboxReadIds also accepts a plain array value.
constexpr const char* kInboxReadIds = "inbox_read_ids_v1";
constexpr const char* kInboxDismissed = "inbox_dismissed_v1";

// The catalogue key used when no profile id is given. saveCatalog also writes every snapshot under
// it, so catalogValue can fall back to it.
constexpr const char* kLatestSnapshotKey = "snapshot";
// Counts live and VOD items together. For example, 100 + 149 = 249 is still parsed inline, while
// 100 + 150 = 250 moves the conversion to a worker.
constexpr int kOlderCatalogWorkerThreshold = 250;
// 48 × 3600 = 172800 seconds. A programme list whose last programme ended before now minus this is
// dropped.
constexpr qint64 kEpgKeepSeconds = 48 * 3600;

// Latin-1 is enough because every key constant above is plain ASCII.
QString q(const char* text) { return QString::fromLatin1(text); }

QString textOf(const json::string& s) { return jsonText(s); }

// Lets a frame of the start-up cover paint between steps.
QCoro::Task<void> yieldUi() { co_await QCoro::sleepFor(16ms); }

// ---- Background work: plain values in, plain values out.

std::string encodeCatalogJson(const json::object& map) { return json::serialize(map); }

// Any exception becomes nullopt, so a worker job always hands back a value and unreadable text
// reads as no catalogue.
std::optional<CatalogSnapshot> parseCatalogSnapshotJson(std::string_view text) {
  try {
    return CatalogSnapshot::fromJsonText(text);
  } catch (...) {
    return std::nullopt;
  }
}

// The catalogue text as stored: once for "snapshot" and, when the profile has its own key, once
// more for that key (each write takes its own value).
struct EncodedCatalog {
  // The value stored under "snapshot"; it is always filled.
  BoxValue latest;
  // Filled only when the snapshot belongs to a profile with a non-empty id.
  std::optional<BoxValue> own;
};

// Serialises once, then builds each box value from a separate copy of the same text.
EncodedCatalog encodeSnapshot(const CatalogSnapshot& snapshot, bool ownKey) {
  const std::string text = snapshot.toJsonText();
  EncodedCatalog out{json::string(text), std::nullopt};
  if (ownKey) out.own = json::string(text);
  return out;
}

// stored is the value put into the box; text is the same serialised form, kept for the parser.
struct EncodedMap {
  BoxValue stored;
  std::string text;
};

// The serialised text is copied into the box value and then moved into the result, so both fields
// hold identical JSON.
EncodedMap encodeMap(const json::object& map) {
  std::string text = encodeCatalogJson(map);
  return {json::string(text), std::move(text)};
}

// Returns 0 when the member is missing or is not an array, so a malformed map simply counts as
// small.
qsizetype listSize(const json::object& map, std::string_view key) {
  const json::value* v = jsonMember(map, key);
  return v && v->is_array() ? qsizetype(v->get_array().size()) : 0;
}

// ---- Playlist URLs that carry credentials stay in the vault.

bool isCredentialKey(QStringView rawKey) {
  // The key is percent-decoded with '+' read as a space, then trimmed and lower-cased. So
  // "PASSWORD+" becomes "password " and then "password", which matches.
  const QString key =
      QUrl::fromPercentEncoding(rawKey.toUtf8().replace('+', ' ')).trimmed().toLower();
  return key == QLatin1String("username") || key == QLatin1String("password");
}

// True when the URL has user info or any query key named username or password. An invalid URL is
// never treated as carrying credentials.
bool carriesCredentials(const QString& url) {
  const QUrl parsed(url);
  if (!parsed.isValid()) return false;
  if (!parsed.userInfo().isEmpty()) return true;
  const QString query = parsed.query(QUrl::FullyEncoded);
  // A part without '=' has indexOf -1, and left(-1) returns the whole part, so a bare key is
  // checked as a name.
  for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
    if (isCredentialKey(part.left(part.indexOf(QLatin1Char('='))))) return true;
  }
  return false;
}

// Drops the user info and every credential query part, and also empty parts. For example,
// "a=1&username=u&password=p" leaves only "a=1".
QString withoutCredentials(const QString& url) {
  QUrl parsed(url);
  parsed.setUserInfo(QString());
  const QString query = parsed.query(QUrl::FullyEncoded);
  QStringList kept;
  for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
    if (!part.isEmpty() && !isCredentialKey(part.left(part.indexOf(QLatin1Char('='))))) {
      kept.append(part.toString());
    }
  }
  // With nothing left, the query is cleared rather than set to an empty string, so no trailing '?'
  // remains.
  if (kept.isEmpty()) {
    parsed.setQuery(QString());
  } else {
    // The kept parts come from the fully encoded query, so they are set back as already-encoded
    // text.
    parsed.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
  }
  return parsed.toString(QUrl::FullyEncoded);
}

// ---- Settings readers.

std::optional<json::value> parseText(const std::optional<BoxValue>& value) {
  // A missing value, a non-string value or an empty string all read as nothing before parsing is
  // tried. A parse error also gives nullopt.
  if (!value || !value->is_string() || value->get_string().empty()) return std::nullopt;
  boost::system::error_code ec;
  json::value parsed = json::parse(value->get_string(), ec);
  if (ec) return std::nullopt;
  return parsed;
}

// Each item becomes its text form through jsonTextForm. With dropEmpty set, items whose form is
// empty are left out.
QStringList itemsAsText(const json::array& items, bool dropEmpty) {
  QStringList out;
  for (const json::value& item : items) {
    const QString text = jsonTextForm(item);
    if (!dropEmpty || !text.isEmpty()) out.append(text);
  }
  return out;
}

// Returns the array serialised as a JSON string value, not as an array value. Readers parse it
// back with parseText.
json::string jsonArrayText(const QStringList& items) {
  json::array array;
  array.reserve(size_t(items.size()));
  for (const QString& item : items) array.emplace_back(toJsonString(item));
  return json::string(json::serialize(array));
}

// Clamps instead of failing. A uint64 above INT64_MAX gives INT64_MAX, NaN (d != d) gives 0, a
// double beyond ±9.2e18 gives the matching limit, and 1.7 or -1.7 truncates to 1 or -1. Any
// non-number gives 0.
qint64 truncatedNumber(const json::value& v) {
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64()) return qint64(std::min<std::uint64_t>(v.get_uint64(), INT64_MAX));
  if (v.is_double()) {
    const double d = v.get_double();
    if (d != d) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return qint64(d);
  }
  return 0;
}

// Sorts by the given DateTime member with the later time first. std::sort is not stable, so
// entries with equal times come out in unspecified order.
template <typename T>
QList<T> sortedNewestFirst(QList<T> list, DateTime T::*when) {
  std::sort(list.begin(), list.end(),
            [when](const T& a, const T& b) { return (b.*when).isBefore(a.*when); });
  return list;
}

// Values that are not objects, and objects that FavoriteEntry cannot parse, are skipped rather
// than failing the whole read.
QList<FavoriteEntry> readFavorites(const Box& box) {
  QList<FavoriteEntry> out;
  for (const BoxValue& value : box.entries()) {
    if (!value.is_object()) continue;
    try {
      out.append(FavoriteEntry::fromJson(value.get_object()));
    } catch (const ParseException&) {
      // This store never writes such a value; leave it out.
    }
  }
  return sortedNewestFirst(std::move(out), &FavoriteEntry::addedAt);
}

// Deletes the keys one at a time, each write finished before the next.
QCoro::Task<void> removeEach(std::shared_ptr<Box> box, QStringList keys) {
  for (const QString& key : keys) co_await box->remove(key);
}

// Judges each list only by the end of its last programme. The keys are collected first and removed
// after the loop, so the box is not changed while it is being iterated.
QCoro::Task<void> pruneEpgBox(std::shared_ptr<Box> box) {
  const DateTime cutoff = DateTime::now().addSeconds(-kEpgKeepSeconds);
  QStringList expired;
  // Iterators rather than a range-for, because the box key is needed through it.key().
  for (auto it = box->entries().cbegin(); it != box->entries().cend(); ++it) {
    if (!it->is_array() || it->get_array().empty()) continue;
    const json::value& last = it->get_array().back();
    if (!last.is_object()) continue;
    try {
      if (EpgProgram::fromJson(last.get_object()).end.isBefore(cutoff)) expired.append(it.key());
    } catch (const ParseException&) {
      // Unreadable entries are left alone.
    }
  }
  co_await removeEach(std::move(box), std::move(expired));
}

// Swallows every exception, because init starts this task without awaiting it.
QCoro::Task<void> pruneEpgDetached(std::shared_ptr<Box> box) {
  try {
    co_await pruneEpgBox(std::move(box));
  } catch (...) {
    // Nobody waits for this prune; the next start tries again.
  }
}

}  // namespace

// A "boxes" folder inside the platform's per-application data directory.
QString AppStorage::defaultBoxFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("boxes"));
}

// Only stores its arguments; nothing touches disk until init.
AppStorage::AppStorage(std::shared_ptr<PreferenceStore> prefs,
                       std::shared_ptr<SecretStore> secretStore, QString boxFolder)
    : prefs_(std::move(prefs)),
      secretStore_(std::move(secretStore)),
      boxFolder_(std::move(boxFolder)) {}

// ---------------------------------------------------------------- start

QCoro::Task<void> AppStorage::init(std::function<void(double)> onProgress) {
  // Clamps every fraction to [0, 1] and skips reporting when no callback was given.
  const std::function<void(double)> mark = [onProgress](double fraction) {
    if (onProgress) onProgress(safeClamp(fraction, 0.0, 1.0));
  };
  // Each step is preceded by a yield, so the cover can repaint before the next piece of disk work.
  co_await yieldUi();
  mark(0.08);
  // The store's folder must be set before any box is opened or deleted.
  co_await BoxStore::instance().initFolder(boxFolder_);
  co_await yieldUi();
  mark(0.18);
  try {
    co_await BoxStore::instance().deleteBoxFromDisk(q(kOlderChannelListsBox));
  } catch (...) {
    // An older box that cannot be removed does not stop the start.
  }
  // openBoxes sets sealedThisStart_ when prepareSealedBox converted a plain box this run.
  co_await openBoxes(mark);
  if (sealedThisStart_) {
    // The plain values a box held before it was sealed stay in the file's free pages until the
    // file is rebuilt: once, now.
    try {
      co_await compactFile();
    } catch (...) {
      // The values are sealed either way; a later compaction clears the rest.
    }
  }
  // Runs after openBoxes because it writes into secrets_. sealCredentialUrls comes next, so it
  // reads the list that the migration has already rewritten.
  co_await migrateSecretsIfNeeded();
  co_await sealCredentialUrls();
  mark(1.0);
  // epg_ is passed as a shared pointer, so the box stays alive while the prune runs after init
  // returns.
  auto prune = pruneEpgDetached(epg_);  // runs on; nobody waits for it
}

// The progress fractions rise from 0.32 to 0.94, one per box. init reports 1.0 only after the
// migration steps.
QCoro::Task<void> AppStorage::openBoxes(const std::function<void(double)>& mark) {
  BoxStore& store = BoxStore::instance();
  // The vault first: its cipher seals the history and the catalogue cache.
  co_await openSecretsBox();
  co_await yieldUi();
  mark(0.32);
  favorites_ = co_await store.openBox(q(kFavoritesBox));
  co_await yieldUi();
  mark(0.42);
  watchlist_ = co_await store.openBox(q(kWatchlistBox));
  co_await yieldUi();
  mark(0.52);
  // Needs cacheCipher_, which openSecretsBox has just set or cleared.
  history_ = co_await openSealedBox(q(kHistoryBox));
  co_await yieldUi();
  mark(0.64);
  // Also depends on cacheCipher_. It is skipped when the catalogue box is already open.
  co_await ensureCatalog();
  co_await yieldUi();
  mark(0.76);
  epg_ = co_await store.openBox(q(kEpgBox));
  co_await yieldUi();
  mark(0.86);
  settings_ = co_await store.openBox(q(kSettingsBox));
  co_await yieldUi();
  mark(0.94);
}

// Chooses how a cache box opens. Without a cipher, a box that is encrypted on disk goes to memory
// and anything else opens plain. With a cipher, an encrypted box or an unknown state (nullopt)
// opens sealed, and a plain box is sealed in place. For example: cipher present and box plain,
// sealBox succeeds, the result is sealed and sealedThisStart_ becomes true.
QCoro::Task<AppStorage::SealedForm> AppStorage::prepareSealedBox(QString name) {
  BoxStore& store = BoxStore::instance();
  const std::optional<bool> encrypted = co_await store.isEncryptedOnDisk(name);
  if (!cacheCipher_) {
    // Sealed by a run whose vault persisted: unreadable now, so this run keeps the box in
    // memory and leaves the disk alone, as it does the vault.
    co_return encrypted.value_or(false) ? SealedForm::memory : SealedForm::plain;
  }
  // An unknown state is treated like an encrypted box and is opened with the cipher.
  if (!encrypted || *encrypted) co_return SealedForm::sealed;
  bool sealed = false;
  try {
    co_await store.sealBox(name, *cacheCipher_);
    sealed = true;
    sealedThisStart_ = true;
  } catch (...) {
    // Rolled back: the plain box is still whole; the next start tries again.
  }
  co_return sealed ? SealedForm::sealed : SealedForm::plain;
}

// Reuses a box that is already open only when it was opened with the current cipher; otherwise it
// closes and reopens it. Exceptions other than SealedValueException from the sealed open reach the
// caller.
QCoro::Task<std::shared_ptr<Box>> AppStorage::openSealedBox(QString name) {
  BoxStore& store = BoxStore::instance();
  if (store.isBoxOpen(name)) {
    std::shared_ptr<Box> open = store.box(name);
    if (open->cipher() == cacheCipher_) co_return open;
    open->close();
  }
  const SealedForm form = co_await prepareSealedBox(name);
  // A memory box starts empty, and nothing written to it reaches disk.
  if (form == SealedForm::memory) co_return BoxStore::memoryBox(name);
  if (form == SealedForm::plain) co_return co_await store.openBox(name);
  std::shared_ptr<Box> box;
  try {
    box = co_await store.openBox(name, cacheCipher_);
  } catch (const SealedValueException&) {
    // Sealed under a key the secret store no longer holds: nothing in it can be read again.
  }
  if (box) co_return box;
  // Reached only when the sealed open failed. The old contents are deleted and an empty box is
  // opened with the same cipher.
  co_await store.deleteBoxFromDisk(name);
  co_return co_await store.openBox(name, cacheCipher_);
}

// catalogOpen_ makes repeated calls cheap. saveCatalog, loadCatalogAsync and clearCatalog all call
// this before they touch catalog_.
QCoro::Task<void> AppStorage::ensureCatalog() {
  if (catalogOpen_) co_return;
  BoxStore& store = BoxStore::instance();
  const QString name = q(kCatalogBox);
  // The box may already be open, either lazily with some cipher or as a plain box. Only a lazy box
  // under the current cipher is kept.
  if (store.isBoxOpen(name)) {
    std::shared_ptr<LazyBox> lazy;
    try {
      lazy = store.lazyBox(name);
    } catch (const BoxException&) {
      // Left open as a plain box by an earlier attempt: reopened lazily below.
      store.box(name)->close();
    }
    if (lazy && lazy->cipher() == cacheCipher_) {
      catalog_ = std::move(lazy);
      catalogOpen_ = true;
      co_return;
    }
    if (lazy) lazy->close();
  }
  // Reached when the box is not open, or was just closed, so the on-disk state decides the form.
  const SealedForm form = co_await prepareSealedBox(name);
  if (form == SealedForm::memory) {
    catalog_ = BoxStore::memoryLazyBox(name);
  } else {
    // A sealed entry that does not open reads as no catalogue and is replaced by the next save.
    // Named first: GCC 12 may destroy a temporary inside co_await twice.
    const std::optional<BoxCipher> cipher =
        form == SealedForm::sealed ? cacheCipher_ : std::optional<BoxCipher>();
    catalog_ = co_await store.openLazyBox(name, cipher);
  }
  catalogOpen_ = true;
}

// ---------------------------------------------------------------- vault

QCoro::Task<std::optional<QByteArray>> AppStorage::secretsCipher() {
  // Any failure, including one while writing a new key, ends in nullopt, which makes this run keep
  // its secrets in memory.
  try {
    const QString entryName = q(kSecretsKeyEntry);
    const std::optional<QString> entry = co_await secretStore_->readSecret(entryName);
    QString text = entry ? *entry : QString();
    // A missing or empty entry creates a new random key and stores it as Base64 before it is used.
    if (text.isEmpty()) {
      QByteArray fresh(BoxCipher::kKeySize, Qt::Uninitialized);
      // Fills kKeySize / 4 words of 32 bits, which is exactly kKeySize bytes when kKeySize is a
      // multiple of four.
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

// Tries three ways in order: open with the cipher, encrypt an unencrypted vault in place, or
// delete the vault and start empty. Only the last open is outside a try, so its failure leaves
// init.
QCoro::Task<void> AppStorage::openSecretsBox() {
  BoxStore& store = BoxStore::instance();
  const QString name = q(kSecretsBox);
  const std::optional<QByteArray> key = co_await secretsCipher();
  if (!key) {
    // No usable key: this run keeps its secrets in memory and leaves the disk alone.
    secrets_ = BoxStore::memoryBox(name);
    secretsPersistent_ = false;
    // Without a cipher the cache boxes cannot be sealed either. prepareSealedBox then keeps sealed
    // boxes in memory.
    cacheCipher_.reset();
    co_return;
  }
  const BoxCipher cipher(*key);
  bool opened = false;
  try {
    secrets_ = co_await store.openBox(name, cipher);
    opened = true;
  } catch (...) {
  }
  if (!opened) {
    // A vault written without a cipher: sealed in place, in one step, entries kept.
    try {
      // encryptBox works on a box that is not open, so any box left open by the failed attempt is
      // closed first.
      if (store.isBoxOpen(name)) store.box(name)->close();
      secrets_ = co_await store.encryptBox(name, cipher);
      opened = true;
    } catch (...) {
    }
  }
  if (!opened) {
    // Not readable at all (another key, damage): start an empty vault.
    try {
      co_await store.deleteBoxFromDisk(name);
    } catch (...) {
    }
    secrets_ = co_await store.openBox(name, cipher);
  }
  // Reached on any of the three paths. From here on, the vault and the cipher are treated as
  // lasting across runs.
  secretsPersistent_ = true;
  cacheCipher_ = cipher;
}

// Runs once per installation, and only with a persistent vault. A memory-only run leaves the older
// values in preferences for a later run.
QCoro::Task<void> AppStorage::migrateSecretsIfNeeded() {
  if (!secretsPersistent_) co_return;
  if (prefs_->getBool(q(kSecretsMigrated)).value_or(false)) co_return;

  const QString olderPin = prefs_->getString(q(kOlderParentalPin)).value_or(QString());
  if (!olderPin.isEmpty()) {
    // The PIN is copied as it was stored. parentalPinMatches upgrades such a value to a "v1:"
    // record on the next match.
    co_await secrets_->put(q(kParentalPin), toJsonString(olderPin));
    co_await prefs_->remove(q(kOlderParentalPin));
  }

  const QString stored = prefs_->getString(q(kPlaylistsLocal)).value_or(QString());
  // toJsonString turns the stored text into a JSON string value, so parseText can parse its
  // contents. Empty text skips the loop.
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
        const QString profileId = textOf(id->get_string());
        // Only a non-empty string password is moved. Any other value is still cleared below.
        if (password && password->is_string() && !password->get_string().empty()) {
          co_await secrets_->put(q(kPasswordPrefix) + profileId, password->get_string());
        }
      }
      // Cleared for every profile object, whether or not a password was copied.
      profile["password"] = nullptr;
    }
    co_await prefs_->setString(q(kPlaylistsLocal),
                               QString::fromStdString(json::serialize(*parsed)));
  }
  // Set even when the list was missing or was not an array, so the migration is not tried again.
  co_await prefs_->setBool(q(kSecretsMigrated), true);
}

// Moves URLs that carry credentials from the profile list into the vault. This covers URLs saved
// by runs whose vault lived in memory only. Preferences are rewritten only when at least one URL
// moved.
QCoro::Task<void> AppStorage::sealCredentialUrls() {
  if (!secretsPersistent_) co_return;
  const QString stored = prefs_->getString(q(kPlaylistsLocal)).value_or(QString());
  std::optional<json::value> parsed = parseText(BoxValue(toJsonString(stored)));
  if (!parsed || !parsed->is_array()) co_return;
  bool changed = false;
  for (json::value& element : parsed->get_array()) {
    if (!element.is_object()) continue;
    json::object& profile = element.get_object();
    const json::value* id = profile.if_contains("id");
    const json::value* url = profile.if_contains("m3uUrl");
    if (!id || !id->is_string() || !url || !url->is_string()) continue;
    const QString full = textOf(url->get_string());
    if (!carriesCredentials(full)) continue;
    // Stores the full URL under the profile id before the stripped form replaces it in the list.
    co_await secrets_->put(q(kPlaylistUrlPrefix) + textOf(id->get_string()), toJsonString(full));
    profile["m3uUrl"] = toJsonString(withoutCredentials(full));
    changed = true;
  }
  if (!changed) co_return;
  co_await prefs_->setString(q(kPlaylistsLocal),
                             QString::fromStdString(json::serialize(*parsed)));
}

// ---------------------------------------------------------------- profiles

QCoro::Task<QList<PlaylistProfile>> AppStorage::loadPlaylists() {
  // An empty value gives an empty list. Text that is not JSON makes parseJsonText throw, and JSON
  // that is not an array throws ParseException.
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
    // A profile without a non-empty string id cannot be joined with its vault entries, so it is
    // skipped.
    if (!id || !id->is_string() || id->get_string().empty()) continue;
    const QString profileId = textOf(id->get_string());
    // A non-empty vault password overrides the null stored in the list.
    const std::optional<BoxValue> password = secrets_->get(q(kPasswordPrefix) + profileId);
    if (password && password->is_string() && !password->get_string().empty()) {
      object["password"] = *password;
    }
    // The vault's URL counts only while the list still holds its stripped form: a run without a
    // persistent vault may have changed the URL since.
    const std::optional<BoxValue> url = secrets_->get(q(kPlaylistUrlPrefix) + profileId);
    // For example, a vault URL of "…?a=1&username=u" strips to "…?a=1". When the list still shows
    // exactly "…?a=1" the full URL is restored; otherwise the listed URL stands.
    const json::value* listed = object.if_contains("m3uUrl");
    if (url && url->is_string() && !url->get_string().empty() && listed && listed->is_string() &&
        withoutCredentials(textOf(url->get_string())) == textOf(listed->get_string())) {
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

// Rewrites the JSON in object so that the list never carries the password, and carries only the
// stripped URL while the vault persists. Empty values remove the matching vault entries.
QCoro::Task<void> AppStorage::storeProfileSecrets(const PlaylistProfile& profile,
                                                  json::object& object) {
  const QString passwordKey = q(kPasswordPrefix) + profile.id;
  if (profile.password && !profile.password->isEmpty()) {
    co_await secrets_->put(passwordKey, toJsonString(*profile.password));
  } else {
    co_await secrets_->remove(passwordKey);
  }
  object["password"] = nullptr;

  // A vault that lives in memory only would lose the credentials at exit: the list then keeps
  // the whole URL, and a later run with a persistent vault moves them in (sealCredentialUrls).
  const QString urlKey = q(kPlaylistUrlPrefix) + profile.id;
  if (secretsPersistent_ && profile.m3uUrl && carriesCredentials(*profile.m3uUrl)) {
    co_await secrets_->put(urlKey, toJsonString(*profile.m3uUrl));
    object["m3uUrl"] = toJsonString(withoutCredentials(*profile.m3uUrl));
  } else {
    co_await secrets_->remove(urlKey);
  }
}

// Matches each vault key against both prefixes. A key such as "playlist_pwd_x" becomes an orphan
// when "x" is not in ids.
QCoro::Task<void> AppStorage::dropOrphanSecrets(const QSet<QString>& ids) {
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

// The lock makes saves run one after another. Any exception is captured so that unlock runs on
// every path before it is rethrown.
QCoro::Task<void> AppStorage::savePlaylists(QList<PlaylistProfile> profiles) {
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

// Reads, changes and writes under the same lock that savePlaylists uses, so no other save can come
// between the read and the write. When change returns nullopt nothing is written, and the list as
// read is returned.
QCoro::Task<QList<PlaylistProfile>> AppStorage::updatePlaylists(PlaylistsChange change) {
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

// Each profile's secrets are written before the list that refers to them. Orphans are dropped only
// after the new list is stored.
QCoro::Task<void> AppStorage::writePlaylists(QList<PlaylistProfile> profiles) {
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

std::optional<QString> AppStorage::activePlaylistId() const {
  return prefs_->getString(q(kActivePlaylistId));
}

// nullopt clears the active profile rather than storing an empty id.
QCoro::Task<void> AppStorage::setActivePlaylistId(std::optional<QString> id) {
  if (!id) return prefs_->remove(q(kActivePlaylistId));
  return prefs_->setString(q(kActivePlaylistId), *id);
}

// With no active id the result is nullopt, even when profiles exist. An active id that matches no
// profile falls back to the first profile.
QCoro::Task<std::optional<PlaylistProfile>> AppStorage::getActivePlaylist() {
  const std::optional<QString> active = activePlaylistId();
  if (!active) co_return std::nullopt;
  const QList<PlaylistProfile> profiles = co_await loadPlaylists();
  for (const PlaylistProfile& profile : profiles) {
    if (profile.id == *active) co_return profile;
  }
  if (profiles.isEmpty()) co_return std::nullopt;
  co_return profiles.first();
}

// Empty entries are dropped, and removeDuplicates keeps the first occurrence, so the insertion
// order survives.
QStringList AppStorage::orderedTombstones() const {
  const std::optional<QString> stored = prefs_->getString(q(kTombstones));
  const std::optional<json::value> parsed =
      parseText(stored ? std::optional<BoxValue>(toJsonString(*stored)) : std::nullopt);
  if (!parsed || !parsed->is_array()) return {};
  QStringList keys = itemsAsText(parsed->get_array(), true);
  keys.removeDuplicates();
  return keys;
}

// An empty list removes the preference instead of storing "[]".
QCoro::Task<void> AppStorage::writeTombstones(const QStringList& keys) {
  if (keys.isEmpty()) return prefs_->remove(q(kTombstones));
  return prefs_->setString(q(kTombstones), textOf(jsonArrayText(keys)));
}

QCoro::Task<QSet<QString>> AppStorage::playlistTombstones() {
  const QStringList keys = orderedTombstones();
  co_return QSet<QString>(keys.cbegin(), keys.cend());
}

// A profile without a source key leaves no tombstone. A key that is already present causes no
// write.
QCoro::Task<void> AppStorage::rememberDeletedPlaylist(PlaylistProfile profile) {
  const std::optional<QString> key = profile.sourceKey();
  if (!key) co_return;
  QStringList keys = orderedTombstones();
  if (keys.contains(*key)) co_return;
  keys.append(*key);
  co_await writeTombstones(keys);
}

// Writes the list back even when the key was not present; an empty result removes the preference.
QCoro::Task<void> AppStorage::forgetDeletedPlaylist(PlaylistProfile profile) {
  const std::optional<QString> key = profile.sourceKey();
  if (!key) co_return;
  QStringList keys = orderedTombstones();
  keys.removeAll(*key);
  co_await writeTombstones(keys);
}

// ---------------------------------------------------------------- catalogue

namespace {

// The id is trimmed first. A missing or blank id maps to "snapshot", and " 42 " maps to "snap_42".
QString catalogKey(const std::optional<QString>& playlistId) {
  const QString id = playlistId ? trimText(*playlistId) : QString();
  return id.isEmpty() ? q(kLatestSnapshotKey) : QStringLiteral("snap_") + id;
}

}  // namespace

// Encodes on a worker when it can, and inline when the worker fails. The shared "snapshot" key is
// written before the profile's own key.
QCoro::Task<void> AppStorage::saveCatalog(CatalogSnapshot snapshot) {
  // Set first, so a load that runs during the write already gets the new catalogue.
  lastCatalog_ = snapshot;
  co_await ensureCatalog();
  const QString ownKey = catalogKey(snapshot.playlistId);
  const bool hasOwnKey = ownKey != q(kLatestSnapshotKey);
  EncodedCatalog encoded;
  bool encodedInWorker = false;
  try {
    auto job = [snapshot, hasOwnKey]() { return encodeSnapshot(snapshot, hasOwnKey); };
    encoded = co_await runInBackground(std::move(job));
    encodedInWorker = true;
  } catch (...) {
  }
  if (!encodedInWorker) encoded = encodeSnapshot(snapshot, hasOwnKey);
  co_await catalog_->put(q(kLatestSnapshotKey), std::move(encoded.latest));
  if (hasOwnKey) co_await catalog_->put(ownKey, std::move(*encoded.own));
}

// A profile without its own entry falls back to the latest snapshot. finishCatalog then decides
// whether that one fits.
QCoro::Task<std::optional<BoxValue>> AppStorage::catalogValue(
    const std::optional<QString>& playlistId) {
  std::optional<BoxValue> value = co_await catalog_->get(catalogKey(playlistId));
  if (!value && playlistId) value = co_await catalog_->get(q(kLatestSnapshotKey));
  co_return value;
}

// With id "a", a snapshot for "b" gives nullopt; a snapshot without an id is returned but not
// kept; a snapshot for "a" is kept. Without an id, the snapshot is always kept. With an empty id,
// a snapshot for "b" is returned but not kept.
std::optional<CatalogSnapshot> AppStorage::finishCatalog(std::optional<CatalogSnapshot> snapshot,
                                                         const std::optional<QString>& id) {
  if (!snapshot) return std::nullopt;
  if (id && !id->isEmpty() && snapshot->playlistId && *snapshot->playlistId != *id) {
    return std::nullopt;
  }
  if (id && snapshot->playlistId != *id) return snapshot;  // fits, but not this profile's own
  lastCatalog_ = snapshot;
  return snapshot;
}

// Any exception from CatalogSnapshot::fromJson reads as no catalogue.
std::optional<CatalogSnapshot> AppStorage::readCatalogMap(const json::object& map,
                                                          const std::optional<QString>& id) {
  try {
    return finishCatalog(CatalogSnapshot::fromJson(map), id);
  } catch (...) {
    return std::nullopt;
  }
}

// Reads the older object form of a stored catalogue. Large maps are converted to text once and
// written back under catalogKey(id), then parsed on a worker. If that path fails or gives nothing,
// the map itself is parsed inline.
QCoro::Task<std::optional<CatalogSnapshot>> AppStorage::readOlderCatalog(
    json::object map, std::optional<QString> id) {
  const qsizetype items = listSize(map, "liveStreams") + listSize(map, "vodStreams");
  if (items < kOlderCatalogWorkerThreshold) co_return readCatalogMap(map, id);

  // Large: convert once to text and write it back, so later loads take the worker path.
  const auto shared = std::make_shared<const json::object>(std::move(map));
  std::optional<CatalogSnapshot> result;
  bool failed = false;
  try {
    EncodedMap encoded;
    bool encodedInWorker = false;
    try {
      auto job = [shared]() { return encodeMap(*shared); };
      encoded = co_await runInBackground(std::move(job));
      encodedInWorker = true;
    } catch (...) {
    }
    if (!encodedInWorker) encoded = encodeMap(*shared);
    // The write-back task is started and left running while parsing goes on.
    auto writeBack = catalog_->put(catalogKey(id), std::move(encoded.stored));  // not awaited
    auto parse = [text = std::move(encoded.text)]() { return parseCatalogSnapshotJson(text); };
    result = finishCatalog(co_await runInBackground(std::move(parse)), id);
  } catch (...) {
    failed = true;
  }
  if (failed || !result) result = readCatalogMap(*shared, id);
  co_return result;
}

// Memory hits skip the disk. An empty id misses the memory path and reads the "snapshot" key,
// because catalogKey maps a blank id there.
QCoro::Task<std::optional<CatalogSnapshot>> AppStorage::loadCatalogAsync(
    std::optional<QString> id) {
  // A copy: QCoro's return_value moves from an lvalue, which would empty the memory copy.
  if (id && !id->isEmpty() && lastCatalog_ && lastCatalog_->playlistId == *id) {
    co_return std::optional<CatalogSnapshot>(lastCatalog_);
  }
  if (!id && lastCatalog_) co_return std::optional<CatalogSnapshot>(lastCatalog_);
  co_await ensureCatalog();
  co_await QCoro::sleepFor(0ms);  // one turn of the event loop before the disk

  std::optional<BoxValue> value;
  try {
    value = co_await catalogValue(id);
  } catch (...) {
    co_return std::nullopt;
  }
  // Without an id, lastCatalog_ is returned here; a saveCatalog during the awaits above may have
  // set it.
  if (!value) co_return id ? std::nullopt : lastCatalog_;
  if (value->is_string()) {
    std::optional<CatalogSnapshot> parsed;
    try {
      // The text is moved out of value into the job, so value is not read again on this path.
      auto job = [text = std::move(value->get_string())]() {
        return parseCatalogSnapshotJson(text);
      };
      parsed = co_await runInBackground(std::move(job));
    } catch (...) {
    }
    co_return finishCatalog(std::move(parsed), id);
  }
  // An object value is the older form of storage; any other kind of value reads as no catalogue.
  if (value->is_object()) co_return co_await readOlderCatalog(std::move(value->get_object()), id);
  co_return std::nullopt;
}

// Never touches disk. A missing or empty id returns whatever snapshot is in memory, whichever
// profile it belongs to.
std::optional<CatalogSnapshot> AppStorage::loadCatalog(
    const std::optional<QString>& playlistId) const {
  if (!playlistId || playlistId->isEmpty()) return lastCatalog_;
  if (lastCatalog_ && lastCatalog_->playlistId == *playlistId) return lastCatalog_;
  return std::nullopt;
}

// Memory is cleared first, so a load during the box clear cannot return the old snapshot.
QCoro::Task<void> AppStorage::clearCatalog() {
  lastCatalog_.reset();
  co_await ensureCatalog();
  co_await catalog_->clear();
}

QCoro::Task<void> AppStorage::clearEpg() { return epg_->clear(); }

QCoro::Task<void> AppStorage::clearAllCaches() {
  co_await clearCatalog();
  co_await clearEpg();
}

// Every programme is stored as one JSON array under the caller's key. pruneEpgBox later reads its
// last element.
QCoro::Task<void> AppStorage::saveEpg(QString key, QList<EpgProgram> programs) {
  json::array list;
  list.reserve(size_t(programs.size()));
  for (const EpgProgram& program : programs) list.emplace_back(program.toJson());
  return epg_->put(std::move(key), std::move(list));
}

// Elements that are not objects or cannot be parsed are skipped. A missing key or a value that is
// not an array gives an empty list.
QList<EpgProgram> AppStorage::loadEpg(const QString& key) const {
  const std::optional<BoxValue> value = epg_->get(key);
  QList<EpgProgram> out;
  if (!value || !value->is_array()) return out;
  for (const json::value& element : value->get_array()) {
    if (!element.is_object()) continue;
    try {
      out.append(EpgProgram::fromJson(element.get_object()));
    } catch (const ParseException&) {
      // This store never writes such an element; leave it out.
    }
  }
  return out;
}

QCoro::Task<void> AppStorage::pruneExpiredEpg() { return pruneEpgBox(epg_); }

// ---------------------------------------------------------------- favourites and history

QList<FavoriteEntry> AppStorage::getFavorites() const { return readFavorites(*favorites_); }

QList<FavoriteEntry> AppStorage::getWatchlist() const { return readFavorites(*watchlist_); }

// Keyed by entry.id. An entry that is already present is removed, so calling this twice restores
// the original state.
QCoro::Task<void> AppStorage::toggleEntry(std::shared_ptr<Box> box, FavoriteEntry entry) {
  if (box->containsKey(entry.id)) {
    co_await box->remove(entry.id);
  } else {
    co_await box->put(entry.id, entry.toJson());
  }
}

QCoro::Task<void> AppStorage::toggleFavorite(FavoriteEntry entry) {
  return toggleEntry(favorites_, std::move(entry));
}

QCoro::Task<void> AppStorage::toggleWatchlist(FavoriteEntry entry) {
  return toggleEntry(watchlist_, std::move(entry));
}

// An id that is not stored does nothing. A stored value that is not a readable favourite makes
// requireObject or fromJson throw. An empty folder string counts as no folder.
QCoro::Task<void> AppStorage::setFavoriteFolder(QString id, std::optional<QString> folder) {
  const std::optional<BoxValue> stored = favorites_->get(id);
  if (!stored) co_return;
  const FavoriteEntry entry = FavoriteEntry::fromJson(requireObject(*stored, "favorite"));
  const bool hasFolder = folder && !folder->isEmpty();
  const FavoriteEntry changed =
      hasFolder ? entry.copyWith(folder) : entry.copyWith(std::nullopt, true);
  co_await favorites_->put(id, changed.toJson());
}

// Every key that is not in keep is removed, one write at a time. An empty keep set empties the
// box.
QCoro::Task<void> AppStorage::pruneBox(std::shared_ptr<Box> box, QSet<QString> keep) {
  QStringList drop;
  for (const QString& key : box->keys()) {
    if (!keep.contains(key)) drop.append(key);
  }
  co_await removeEach(std::move(box), std::move(drop));
}

QCoro::Task<void> AppStorage::pruneFavorites(QSet<QString> keep) {
  return pruneBox(favorites_, std::move(keep));
}

QCoro::Task<void> AppStorage::pruneWatchlist(QSet<QString> keep) {
  return pruneBox(watchlist_, std::move(keep));
}

// Entries that cannot be parsed are skipped. The result is newest first by updatedAt.
QList<WatchProgress> AppStorage::getHistory() const {
  QList<WatchProgress> out;
  for (const BoxValue& value : history_->entries()) {
    if (!value.is_object()) continue;
    try {
      out.append(WatchProgress::fromJson(value.get_object()));
    } catch (const ParseException&) {
    }
  }
  return sortedNewestFirst(std::move(out), &WatchProgress::updatedAt);
}

// Each change is flushed at once, so progress is written to disk without waiting for a later
// flush.
QCoro::Task<void> AppStorage::saveProgress(WatchProgress progress) {
  co_await history_->put(progress.id, progress.toJson());
  co_await history_->flush();
}

QCoro::Task<void> AppStorage::deleteProgress(QString id) {
  co_await history_->remove(id);
  co_await history_->flush();
}

QCoro::Task<void> AppStorage::deleteProgressMany(QStringList ids) {
  if (ids.isEmpty()) co_return;
  co_await history_->removeAll(ids);
  co_await history_->flush();
}

// Removes, clears and flushes before compacting, so the history is gone even when the compaction
// fails.
QCoro::Task<void> AppStorage::clearHistory() {
  co_await history_->removeAll(history_->keys());
  co_await history_->clear();
  co_await history_->flush();
  try {
    co_await history_->compact();
  } catch (...) {
    // Space is given back at a later compaction.
  }
}

// ---------------------------------------------------------------- settings box

std::optional<BoxValue> AppStorage::rawSetting(const QString& key) const {
  return settings_->get(key);
}

template <>
std::optional<bool> AppStorage::getSetting<bool>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

// A uint64 above INT64_MAX, a double or any other type gives nullopt rather than a truncated
// value.
template <>
std::optional<qint64> AppStorage::getSetting<qint64>(const QString& key) const {
  const auto v = rawSetting(key);
  if (v && v->is_int64()) return v->get_int64();
  if (v && v->is_uint64() && v->get_uint64() <= std::uint64_t(INT64_MAX)) {
    return qint64(v->get_uint64());
  }
  return std::nullopt;
}

// Values outside int range give nullopt; for example, 3000000000 does not fit.
template <>
std::optional<int> AppStorage::getSetting<int>(const QString& key) const {
  const auto v = getSetting<qint64>(key);
  if (!v || *v < INT_MIN || *v > INT_MAX) return std::nullopt;
  return int(*v);
}

// Any JSON number is accepted, integers included, and converted to double.
template <>
std::optional<double> AppStorage::getSetting<double>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->to_number<double>();
}

template <>
std::optional<QString> AppStorage::getSetting<QString>(const QString& key) const {
  const auto v = rawSetting(key);
  if (!v || !v->is_string()) return std::nullopt;
  return textOf(v->get_string());
}

QCoro::Task<void> AppStorage::setSetting(QString key, BoxValue value) {
  return settings_->put(std::move(key), std::move(value));
}

QCoro::Task<void> AppStorage::setSetting(QString key, const QString& value) {
  return settings_->put(std::move(key), toJsonString(value));
}

// ---------------------------------------------------------------- settings of the table

namespace {

QString streamFormatName(StreamFormat format) {
  return format == StreamFormat::m3u8 ? QStringLiteral("m3u8") : QStringLiteral("ts");
}

}  // namespace

// The setting's home picks the store. A missing value falls back to setting.fallback, and accept
// is applied last, to the stored value and the fallback alike.
template <>
bool AppStorage::setting(const Setting<bool>& setting) const {
  const QString key = q(setting.key);
  const std::optional<bool> stored = setting.home == SettingHome::preferences
                                         ? prefs_->getBool(key)
                                         : getSetting<bool>(key);
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
int AppStorage::setting(const Setting<int>& setting) const {
  const QString key = q(setting.key);
  std::optional<int> stored;
  if (setting.home == SettingHome::settingsBox) {
    stored = getSetting<int>(key);
  } else if (const std::optional<qint64> wide = prefs_->getInt(key);
             wide && *wide >= INT_MIN && *wide <= INT_MAX) {
    stored = int(*wide);
  }
  return setting.accept(stored.value_or(setting.fallback));
}

template <>
QString AppStorage::setting(const Setting<QString>& setting) const {
  const QString key = q(setting.key);
  const std::optional<QString> stored = setting.home == SettingHome::preferences
                                            ? prefs_->getString(key)
                                            : getSetting<QString>(key);
  return setting.accept(stored.value_or(setting.fallback));
}

// In the settings box the value must be an array. Items are turned into text without dropping
// empty ones.
template <>
QStringList AppStorage::setting(const Setting<QStringList>& setting) const {
  const QString key = q(setting.key);
  std::optional<QStringList> stored;
  if (setting.home == SettingHome::preferences) {
    stored = prefs_->getStringList(key);
  } else if (const std::optional<BoxValue> raw = rawSetting(key); raw && raw->is_array()) {
    stored = itemsAsText(raw->get_array(), false);
  }
  return setting.accept(stored.value_or(setting.fallback));
}

// Stored as its name, "ts" or "m3u8". Any other stored text keeps the fallback format.
template <>
StreamFormat AppStorage::setting(const Setting<StreamFormat>& setting) const {
  const Setting<QString> name{setting.home, setting.key, streamFormatName(setting.fallback), {}};
  const QString stored = this->setting(name);
  StreamFormat format = setting.fallback;
  for (StreamFormat known : {StreamFormat::ts, StreamFormat::m3u8}) {
    if (stored == streamFormatName(known)) format = known;
  }
  return setting.accept(format);
}

template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<bool>& setting, bool value) {
  if (setting.home == SettingHome::preferences) return prefs_->setBool(q(setting.key), value);
  return setSetting(q(setting.key), BoxValue(value));
}

template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<int>& setting, int value) {
  if (setting.home == SettingHome::preferences) return prefs_->setInt(q(setting.key), value);
  // Stored in the settings box as a JSON integer, which getSetting<int> reads back through its
  // qint64 path.
  return setSetting(q(setting.key), BoxValue(value));
}

template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<QString>& setting, QString value) {
  if (setting.home == SettingHome::preferences) {
    return prefs_->setString(q(setting.key), std::move(value));
  }
  // Goes through the QString overload of setSetting, so it is stored as a JSON string.
  return setSetting(q(setting.key), value);
}

template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<QStringList>& setting,
                                           QStringList value) {
  if (setting.home == SettingHome::preferences) {
    return prefs_->setStringList(q(setting.key), std::move(value));
  }
  json::array items;
  for (const QString& item : value) items.emplace_back(toJsonString(item));
  // Stored as an array value, which setting<QStringList> reads back item by item.
  return setSetting(q(setting.key), BoxValue(std::move(items)));
}

template <>
QCoro::Task<void> AppStorage::writeSetting(const Setting<StreamFormat>& setting,
                                           StreamFormat value) {
  const Setting<QString> name{setting.home, setting.key, streamFormatName(setting.fallback), {}};
  return writeSetting(name, streamFormatName(value));
}

// Compacts through the settings box. init calls it once after a box was sealed in place.
QCoro::Task<void> AppStorage::compactFile() { return settings_->compact(); }

// Accepts both an array value and JSON text holding an array, dropping empty items in either case.
QStringList AppStorage::deadStreamKeys() const {
  const std::optional<BoxValue> stored = rawSetting(q(kDeadStreamKeys));
  if (stored && stored->is_array()) return itemsAsText(stored->get_array(), true);
  const std::optional<json::value> parsed = parseText(stored);
  if (parsed && parsed->is_array()) return itemsAsText(parsed->get_array(), true);
  return {};
}

// Duplicates are removed, keeping first occurrences, and then only the first kMaxDeadStreamKeys
// keys are stored, as an array value.
QCoro::Task<void> AppStorage::setDeadStreamKeys(QStringList keys) {
  keys.removeDuplicates();
  json::array list;
  const qsizetype count = std::min<qsizetype>(keys.size(), kMaxDeadStreamKeys);
  list.reserve(size_t(count));
  for (qsizetype i = 0; i < count; ++i) list.emplace_back(toJsonString(keys.at(i)));
  return setSetting(q(kDeadStreamKeys), std::move(list));
}

namespace {

// The stored browse values in their stored order.
std::vector<std::pair<QString, QString>> browseEntries(const std::optional<BoxValue>& stored) {
  std::vector<std::pair<QString, QString>> out;
  const std::optional<json::value> parsed = parseText(stored);
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& member : parsed->get_object()) {
    if (member.value().is_null()) continue;
    const QString value = jsonTextForm(member.value());
    if (!value.isEmpty()) out.emplace_back(jsonText(member.key()), value);
  }
  return out;
}

}  // namespace

// QMap orders by key, and a repeated key keeps the last value in stored order.
QMap<QString, QString> AppStorage::catalogBrowse() const {
  QMap<QString, QString> out;
  for (const auto& [key, value] : browseEntries(rawSetting(q(kCatalogBrowse)))) {
    out.insert(key, value);
  }
  return out;
}

std::optional<QString> AppStorage::catalogBrowseValue(const QString& key) const {
  const QString value = catalogBrowse().value(key);
  if (value.isEmpty()) return std::nullopt;
  return value;
}

// Starts from the stored entries and applies the changes on top; nullopt or an empty string
// removes a key. The result is stored as JSON text.
QCoro::Task<void> AppStorage::setCatalogBrowseValues(QMap<QString, std::optional<QString>> values) {
  json::object object;
  for (const auto& [key, value] : browseEntries(rawSetting(q(kCatalogBrowse)))) {
    object[key.toStdString()] = toJsonString(value);
  }
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    if (it.value() && !it.value()->isEmpty()) {
      object[it.key().toStdString()] = toJsonString(*it.value());
    } else {
      object.erase(it.key().toStdString());
    }
  }
  return setSetting(q(kCatalogBrowse), json::string(json::serialize(object)));
}

QCoro::Task<void> AppStorage::setCatalogBrowseValue(std::optional<QString> value) {
  QMap<QString, std::optional<QString>> values;
  values.insert(QStringLiteral("seriesGroup"), std::move(value));
  return setCatalogBrowseValues(std::move(values));
}

// The JSON text form is tried first, then a plain array value; empty items are kept.
QStringList AppStorage::getInboxReadIds() const {
  const std::optional<BoxValue> stored = rawSetting(q(kInboxReadIds));
  const std::optional<json::value> parsed = parseText(stored);
  if (parsed && parsed->is_array()) return itemsAsText(parsed->get_array(), false);
  if (stored && stored->is_array()) return itemsAsText(stored->get_array(), false);
  return {};
}

// Only the newest entries are kept: with kMaxInboxReadIds + 3 ids, the first 3 are dropped.
QCoro::Task<void> AppStorage::setInboxReadIds(QStringList ids) {
  if (ids.size() > kMaxInboxReadIds) ids = ids.mid(ids.size() - kMaxInboxReadIds);
  return setSetting(q(kInboxReadIds), jsonArrayText(ids));
}

// Accepts JSON text or an object value. Each number is read through truncatedNumber, so values
// that are not numbers become 0.
InboxDismissed AppStorage::getInboxDismissed() const {
  const std::optional<BoxValue> stored = rawSetting(q(kInboxDismissed));
  std::optional<json::value> map;
  if (stored && stored->is_string()) {
    map = parseText(stored);
  } else if (stored && stored->is_object()) {
    map = *stored;
  }
  InboxDismissed out;
  if (!map || !map->is_object()) return out;
  for (const auto& member : map->get_object()) {
    out.emplace_back(jsonText(member.key()), truncatedNumber(member.value()));
  }
  return out;
}

// Keeps the last kMaxInboxDismissed pairs. A repeated id overwrites the earlier entry in the
// object, and the result is stored as JSON text.
QCoro::Task<void> AppStorage::setInboxDismissed(InboxDismissed dismissed) {
  const size_t skip = dismissed.size() > size_t(kMaxInboxDismissed)
                          ? dismissed.size() - size_t(kMaxInboxDismissed)
                          : 0;
  json::object object;
  for (size_t i = skip; i < dismissed.size(); ++i) {
    object[dismissed[i].first.toStdString()] = std::int64_t(dismissed[i].second);
  }
  return setSetting(q(kInboxDismissed), json::string(json::serialize(object)));
}

// ---------------------------------------------------------------- parental PIN

QCoro::Task<std::optional<QString>> AppStorage::parentalPin() {
  // The vault entry wins when it is a non-empty string; otherwise the older preference is read.
  const std::optional<BoxValue> stored = secrets_->get(q(kParentalPin));
  if (stored && stored->is_string() && !stored->get_string().empty()) {
    co_return textOf(stored->get_string());
  }
  co_return prefs_->getString(q(kOlderParentalPin));
}

QCoro::Task<bool> AppStorage::hasParentalPin() {
  const std::optional<QString> pin = co_await parentalPin();
  co_return pin && !pin->isEmpty();
}

// The stored value may be a "v1:" record or an older plain PIN, and parentalPinRecordMatches
// compares the typed PIN with either. A missing or empty PIN never matches.
QCoro::Task<bool> AppStorage::parentalPinMatches(QString typedPin) {
  const std::optional<QString> stored = co_await parentalPin();
  if (!stored || stored->isEmpty()) co_return false;
  if (!parentalPinRecordMatches(*stored, typedPin)) co_return false;
  // An older plain PIN is kept as a salted record from now on (only where the vault persists,
  // so the PIN is never lost).
  if (!stored->startsWith(QLatin1String("v1:")) && secretsPersistent_) {
    // Rewrites the trimmed typed PIN as a record. This also removes the older preference value.
    co_await setParentalPin(trimText(typedPin));
  }
  co_return true;
}

// A non-empty PIN is stored hashed. An empty string or nullopt removes it. The older preference
// value is removed in both cases.
QCoro::Task<void> AppStorage::setParentalPin(std::optional<QString> pin) {
  if (pin && !pin->isEmpty()) {
    co_await secrets_->put(q(kParentalPin), toJsonString(hashParentalPin(*pin)));
  } else {
    co_await secrets_->remove(q(kParentalPin));
  }
  co_await prefs_->remove(q(kOlderParentalPin));
}

}  // namespace orvane
