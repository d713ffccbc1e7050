#include "storage/catalog_cache.h"

#include <boost/json.hpp>

#include "storage/box.h"
#include "storage/box_exception.h"
#include "storage/box_sealing.h"
#include "storage/box_store.h"
#include "storage/store_helpers.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "core/utils/json_rules.h"
#include "core/utils/log.h"
#include "core/utils/text_rules.h"
#include "core/utils/url_redaction.h"

namespace orvane {

namespace json = boost::json;
using namespace storehelpers;

namespace {

constexpr const char* kLatestSnapshotKey = "snapshot";
// Set once the unsealed box holds no catalogue with accounts (see dropStoredAccounts).
constexpr const char* kAccountsCheckedKey = "accounts_checked_v1";
constexpr int kOlderCatalogWorkerThreshold = 250;

// ---- Background work: plain values in, plain values out.

std::string encodeCatalogJson(const json::object& map) { return json::serialize(map); }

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
  BoxValue latest;
  std::optional<BoxValue> own;
  bool holdsUnkeptSecret = false;
};

// Whether a stream address of the catalogue carries an account (a panel's "/live/USER/PASS/..."
// and the like), whatever the source: such a catalogue is not written to an unsealed box.
bool carriesAccounts(const CatalogSnapshot& snapshot) {
  for (const QList<MediaItem>* list :
       {&snapshot.liveStreams, &snapshot.vodStreams, &snapshot.seriesList}) {
    for (const MediaItem& item : *list)
      if (item.streamUrl && carriesUrlSecrets(item.streamUrl.view())) return true;
  }
  return false;
}

EncodedCatalog encodeSnapshot(const CatalogSnapshot& snapshot, bool ownKey,
                              const QStringList& unkept, bool unsealed) {
  if (unsealed && carriesAccounts(snapshot)) return {{}, {}, true};
  const std::string text = snapshot.toJsonText();
  if (!unkept.isEmpty() && BoxSealing::holdsSecret(text, unkept)) return {{}, {}, true};
  EncodedCatalog out{json::string(text), std::nullopt};
  if (ownKey) out.own = json::string(text);
  return out;
}

// Whether a stored catalogue (text, or the map form of older versions) carries an account.
bool storedCatalogCarriesAccounts(const BoxValue& value) {
  std::optional<CatalogSnapshot> snapshot;
  if (value.is_string()) {
    snapshot = parseCatalogSnapshotJson(value.get_string());
  } else if (value.is_object()) {
    try {
      snapshot = CatalogSnapshot::fromJson(value.get_object());
    } catch (...) {
      // Unreadable: read as no catalogue anyway.
    }
  }
  return snapshot && carriesAccounts(*snapshot);
}

struct EncodedMap {
  BoxValue stored;
  std::string text;
};

EncodedMap encodeMap(const json::object& map) {
  std::string text = encodeCatalogJson(map);
  return {json::string(text), std::move(text)};
}

qsizetype listSize(const json::object& map, std::string_view key) {
  const json::value* v = jsonMember(map, key);
  return v && v->is_array() ? qsizetype(v->get_array().size()) : 0;
}

}  // namespace

CatalogCache::CatalogCache(BoxSealing& sealing) : sealing_(sealing) {}

CatalogCache::~CatalogCache() = default;

QCoro::Task<void> CatalogCache::open() {
  if (catalogOpen_) co_return;
  BoxStore& store = BoxStore::instance();
  const QString name = q(kBoxName);
  if (store.isBoxOpen(name)) {
    std::shared_ptr<LazyBox> lazy;
    try {
      lazy = store.lazyBox(name);
    } catch (const BoxException&) {
      // Left open as a plain box by an earlier attempt: reopened lazily below.
      store.box(name)->close();
    }
    if (lazy && lazy->cipher() == sealing_.cipher()) {
      catalog_ = std::move(lazy);
      catalogOpen_ = true;
      co_return;
    }
    if (lazy) lazy->close();
  }
  const BoxSealing::Form form = co_await sealing_.prepare(name);
  if (form == BoxSealing::Form::memory) {
    catalog_ = BoxStore::memoryLazyBox(name);
  } else {
    // A sealed entry that does not open reads as no catalogue and is replaced by the next save.
    // Named first: GCC 12 may destroy a temporary inside co_await twice.
    const std::optional<BoxCipher> cipher =
        form == BoxSealing::Form::sealed ? sealing_.cipher() : std::optional<BoxCipher>();
    catalog_ = co_await store.openLazyBox(name, cipher);
  }
  catalogOpen_ = true;
  // With the vault's cipher a plain box is one whose sealing failed: the next start seals it.
  if (form == BoxSealing::Form::plain && !sealing_.cipher()) {
    try {
      co_await dropStoredAccounts();
    } catch (...) {
      // The next start tries again; until then a load reads what is there.
      qCWarning(lcStorage, "the kept catalogues were not checked for accounts: %s",
                qUtf8Printable(failureText(std::current_exception())));
    }
  }
}

QCoro::Task<void> CatalogCache::dropStoredAccounts() {
  // Older versions cached catalogues unsealed whatever their addresses held; this one never
  // writes such a catalogue there, so the box is read through once.
  if (!catalog_->isPersistent() || catalog_->isEncrypted() ||
      catalog_->containsKey(q(kAccountsCheckedKey)))
    co_return;
  QStringList drop;
  for (const QString& key : catalog_->keys()) {
    std::optional<BoxValue> value = co_await catalog_->get(key);
    if (!value) continue;
    const auto shared = std::make_shared<const BoxValue>(std::move(*value));
    value.reset();
    bool carries = false;
    try {
      auto job = [shared]() { return storedCatalogCarriesAccounts(*shared); };
      carries = co_await runInBackground(std::move(job));
    } catch (...) {
      // The worker could not do it: it is read here instead.
      carries = storedCatalogCarriesAccounts(*shared);
    }
    if (carries) drop.append(key);
  }
  if (!drop.isEmpty()) {
    qCInfo(lcStorage, "%lld kept catalogues with accounts in their addresses removed",
           static_cast<long long>(drop.size()));
    co_await catalog_->removeAll(drop);
    // Their text stays in the file's free pages until it is rebuilt.
    sealing_.notePlainValuesLeft();
  }
  BoxValue checked(true);
  co_await catalog_->put(q(kAccountsCheckedKey), std::move(checked));
}

namespace {

QString catalogKey(const std::optional<QString>& playlistId) {
  const QString id = playlistId ? trimText(*playlistId) : QString();
  return id.isEmpty() ? q(kLatestSnapshotKey) : QStringLiteral("snap_") + id;
}

}  // namespace

QCoro::Task<void> CatalogCache::saveCatalog(CatalogSnapshot snapshot) {
  // Set first, so a load that runs during the write already gets the new catalogue.
  lastCatalog_ = snapshot;
  co_await open();
  const QString ownKey = catalogKey(snapshot.playlistId);
  const bool hasOwnKey = ownKey != q(kLatestSnapshotKey);
  // Passwords a vault in memory holds never reach the disk inside stream addresses, nor do
  // accounts in stream addresses of any source where the box is not sealed: such a catalogue is
  // kept for this run only (the memory copy above) and fetched again next time.
  const QStringList unkept = catalog_->isPersistent() ? sealing_.unkeptSecrets() : QStringList();
  const bool unsealed = catalog_->isPersistent() && !catalog_->isEncrypted();
  EncodedCatalog encoded;
  bool encodedInWorker = false;
  try {
    auto job = [snapshot, hasOwnKey, unkept, unsealed]() {
      return encodeSnapshot(snapshot, hasOwnKey, unkept, unsealed);
    };
    encoded = co_await runInBackground(std::move(job));
    encodedInWorker = true;
  } catch (...) {
    // The worker could not do it: it is encoded here instead.
  }
  if (!encodedInWorker) encoded = encodeSnapshot(snapshot, hasOwnKey, unkept, unsealed);
  if (encoded.holdsUnkeptSecret) {
    // What this save would have replaced is an older copy of the same catalogue: read at the
    // next start in its place, it would outlive the rule that refused this one.
    QStringList replaced;
    for (const QString& key : {q(kLatestSnapshotKey), ownKey})
      if (catalog_->containsKey(key) && !replaced.contains(key)) replaced.append(key);
    if (!replaced.isEmpty()) co_await catalog_->removeAll(replaced);
    co_return;
  }
  co_await catalog_->put(q(kLatestSnapshotKey), std::move(encoded.latest));
  if (hasOwnKey) co_await catalog_->put(ownKey, std::move(*encoded.own));
}

QCoro::Task<std::optional<BoxValue>> CatalogCache::catalogValue(
    const std::optional<QString>& playlistId) {
  std::optional<BoxValue> value = co_await catalog_->get(catalogKey(playlistId));
  if (!value && playlistId) value = co_await catalog_->get(q(kLatestSnapshotKey));
  co_return value;
}

std::optional<CatalogSnapshot> CatalogCache::finishCatalog(std::optional<CatalogSnapshot> snapshot,
                                                           const std::optional<QString>& id) {
  if (!snapshot) return std::nullopt;
  if (id && !id->isEmpty() && snapshot->playlistId && *snapshot->playlistId != *id) {
    return std::nullopt;
  }
  if (id && snapshot->playlistId != *id) return snapshot;  // fits, but not this profile's own
  lastCatalog_ = snapshot;
  return snapshot;
}

std::optional<CatalogSnapshot> CatalogCache::readCatalogMap(const json::object& map,
                                                            const std::optional<QString>& id) {
  try {
    return finishCatalog(CatalogSnapshot::fromJson(map), id);
  } catch (...) {
    return std::nullopt;
  }
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogCache::readOlderCatalog(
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
      // The worker could not do it: it is encoded here instead.
    }
    if (!encodedInWorker) encoded = encodeMap(*shared);
    auto writeBack = catalog_->put(catalogKey(id), std::move(encoded.stored));  // not awaited
    auto parse = [text = std::move(encoded.text)]() { return parseCatalogSnapshotJson(text); };
    result = finishCatalog(co_await runInBackground(std::move(parse)), id);
  } catch (...) {
    failed = true;
  }
  if (failed || !result) result = readCatalogMap(*shared, id);
  co_return result;
}

QCoro::Task<std::optional<CatalogSnapshot>> CatalogCache::loadCatalogAsync(
    std::optional<QString> id, const QObject* owner) {
  // A copy: QCoro's return_value moves from an lvalue, which would empty the memory copy.
  if (id && !id->isEmpty() && lastCatalog_ && lastCatalog_->playlistId == *id) {
    co_return std::optional<CatalogSnapshot>(lastCatalog_);
  }
  if (!id && lastCatalog_) co_return std::optional<CatalogSnapshot>(lastCatalog_);
  co_await open();
  co_await nextTurn(owner);  // one turn of the event loop before the disk

  std::optional<BoxValue> value;
  try {
    value = co_await catalogValue(id);
  } catch (...) {
    co_return std::nullopt;
  }
  if (!value) co_return id ? std::nullopt : lastCatalog_;
  if (value->is_string()) {
    std::optional<CatalogSnapshot> parsed;
    try {
      auto job = [text = std::move(value->get_string())]() {
        return parseCatalogSnapshotJson(text);
      };
      parsed = co_await runInBackground(std::move(job));
    } catch (...) {
      qCWarning(lcStorage, "the kept catalogue did not read: %s",
                qUtf8Printable(failureText(std::current_exception())));
    }
    co_return finishCatalog(std::move(parsed), id);
  }
  if (value->is_object()) co_return co_await readOlderCatalog(std::move(value->get_object()), id);
  co_return std::nullopt;
}

std::optional<CatalogSnapshot> CatalogCache::loadCatalog(
    const std::optional<QString>& playlistId) const {
  if (!playlistId || playlistId->isEmpty()) return lastCatalog_;
  if (lastCatalog_ && lastCatalog_->playlistId == *playlistId) return lastCatalog_;
  return std::nullopt;
}

std::optional<CatalogSnapshot> CatalogCache::reorderMemoryCopy(
    const std::function<CatalogSnapshot(CatalogSnapshot)>& reorder) {
  if (!lastCatalog_) return std::nullopt;
  CatalogSnapshot taken = std::move(*lastCatalog_);
  lastCatalog_.reset();
  lastCatalog_ = reorder(std::move(taken));
  return lastCatalog_;
}

QCoro::Task<void> CatalogCache::clearCatalog() {
  lastCatalog_.reset();
  co_await open();
  co_await catalog_->clear();
}

}  // namespace orvane
