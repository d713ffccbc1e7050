/*
 * Fetches pictures over http or https and hands them to callers on the UI thread, decoded at the
 * size they are shown at. `load` first tries the memory cache (`lru_` ordered by use, `index_`
 * finding entries by key). On a miss it adds a waiter to the address's `Fetch` in `fetches_`, so
 * every request for one address shares one download. `startFetch` queues that download to the
 * `Fetcher` on the loader's own thread, whose `done` callback queues `finishFetch` back to the
 * loader. `finishFetch` decodes once per requested box on a worker, stores each picture and calls
 * every waiter still alive. Receivers are watched for destruction, and a download nobody waits for
 * any more is aborted on the network thread.
 */
#include "ui/images/network_image_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// A function-local static, so the slot exists from first use and can be emptied at application
// teardown.
std::unique_ptr<NetworkImageLoader>& sharedSlot() {
  static std::unique_ptr<NetworkImageLoader> loader;
  return loader;
}

// The app's loader goes with the application object, before the network stack it uses.
void releaseWithApplication() {
  // The flag registers the post routine only once, however often `shared` or `installShared` call
  // this.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Resetting runs the loader's destructor, which deletes the `Fetcher` on its own thread and
  // stops that thread.
  qAddPostRoutine([] { sharedSlot().reset(); });
}

// Runs on a worker: reads the picture's stored size first and decodes it straight to the size it
// is shown at, so that a large poster never exists in full in memory.
QImage decodeScaled(QByteArray bytes, QSize box, qint64 maxSourcePixels) {
  // `bytes` is taken by value, so the buffer reads a byte array owned by this worker call.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize source = reader.size();
  // The stored size is checked before any pixel is decoded, multiplied in 64 bits so it cannot
  // overflow an int. With the default limit of 40,000,000, an 8000x6000 source (48,000,000 pixels)
  // gives a null image.
  if (!source.isValid() || qint64(source.width()) * source.height() > maxSourcePixels) return {};
  const QSize target = NetworkImageLoader::decodedSize(source, box);
  // With a scaled size set, the reader decodes straight to `target` instead of decoding in full
  // and scaling afterwards.
  if (target != source) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Every delivered picture ends up in one of just these two formats, premultiplied when it has
  // alpha.
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

}  // namespace

// The downloads, on the loader's network thread: the network access manager, its disk cache
// (lookups, reads, writes and expiry are file work) and every reply with its data. Each download
// ends in one call of `done` on this thread with the body, or an empty body when it failed.
class NetworkImageLoader::Fetcher : public QObject {
 public:
  using Done = std::function<void(quint64 id, const QString& url, const QByteArray& body)>;

  Fetcher(const Options& options, Done done) : options_(options), done_(std::move(done)) {}
  // Each reply is disconnected before it is aborted, so its `finished` signal cannot reach
  // `finish` and call `done_` while the fetcher is being destroyed.
  ~Fetcher() override {
    for (auto& [id, reply] : replies_) {
      reply->disconnect(this);
      reply->abort();
    }
  }

  void start(quint64 id, const QString& url) {
    QNetworkRequest request{QUrl(url)};
    // PreferCache takes an entry from the disk cache when there is one, even a stale one, and goes
    // to the network otherwise.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferCache);
    request.setTransferTimeout(options_.transferTimeoutMs);
    QNetworkReply* reply = network().get(request);
    // The id maps to the reply, so that `abort(id)` and `finish` can find it again.
    replies_[id] = reply;
    const qint64 limit = options_.maxBodyBytes;
    // A body over the limit is refused as soon as its announced or received size shows it.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [reply, limit](qint64 got, qint64 total) {
              // `total` is -1 when the server announces no size, so only the received count can
              // trip the limit then. With the 8 MiB default, a Content-Length of 10 MiB aborts at
              // the first progress report.
              if (got > limit || total > limit) {
                // The flag lets `finish` tell a refused body apart from an ordinary error.
                reply->setProperty("orvaneTooLarge", true);
                reply->abort();
              }
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, id, url, reply] { finish(id, url, reply); });
  }

  // An id that is unknown, because it has already finished or was aborted, is ignored.
  void abort(quint64 id) {
    const auto found = replies_.find(id);
    if (found == replies_.end()) return;
    QNetworkReply* reply = found->second;
    replies_.erase(found);
    // Once disconnected, an aborted download never calls `done_`; the loader has already dropped
    // its `Fetch` by then.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }

 private:
  // Made on first use, so that it belongs to this thread.
  QNetworkAccessManager& network() {
    // The first call comes from `start`, which runs on the network thread through a queued call.
    // The manager is therefore created there, with this fetcher as its parent.
    if (network_) return *network_;
    network_ = new QNetworkAccessManager(this);
    if (!options_.diskCacheDir.isEmpty()) {
      auto* cache = new QNetworkDiskCache(network_);
      cache->setCacheDirectory(options_.diskCacheDir);
      cache->setMaximumCacheSize(options_.diskCacheBytes);
      network_->setCache(cache);
    }
    // Redirects are followed, except those going from https to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return *network_;
  }

  void finish(quint64 id, const QString& url, QNetworkReply* reply) {
    // Deletion is only scheduled, so the reply can still be read below.
    reply->deleteLater();
    replies_.erase(id);
    // Without an HTTP status the attribute reads as 0, which fails the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                    !reply->property("orvaneTooLarge").toBool();
    QByteArray body = ok ? reply->readAll() : QByteArray();
    // The body actually read is checked again, because the progress check only aborts while data
    // is still arriving.
    if (body.size() > options_.maxBodyBytes) body.clear();
    // This is called once per finished download; a failure is reported as an empty body.
    done_(id, url, body);
  }

  const Options options_;
  const Done done_;
  QNetworkAccessManager* network_ = nullptr;
  std::unordered_map<quint64, QNetworkReply*> replies_;
};

NetworkImageLoader::NetworkImageLoader(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), thread_(new QThread) {
  thread_->setObjectName(QStringLiteral("image network"));
  // Answers are queued to the loader; the loader stops this thread before it goes, so `this`
  // outlives every call made here.
  fetcher_ = new Fetcher(options_, [this](quint64 id, const QString& url, const QByteArray& body) {
    // With the loader as context and a queued connection, `finishFetch` runs on the loader's own
    // thread and not on the network thread.
    QMetaObject::invokeMethod(
        this, [this, id, url, body] { finishFetch(url, id, body); }, Qt::QueuedConnection);
  });
  // The fetcher has no parent, which lets it be moved; the move happens before the thread starts,
  // so every queued call runs there.
  fetcher_->moveToThread(thread_);
  thread_->start();
}

// The blocking call waits until the fetcher has been deleted on its thread, so it must run on a
// thread other than `thread_`. Only after that is the thread quit and joined.
NetworkImageLoader::~NetworkImageLoader() {
  // The replies and the network access manager end on their own thread.
  QMetaObject::invokeMethod(
      fetcher_, [fetcher = fetcher_] { delete fetcher; }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
}

// The default loader is made on first use, unless `installShared` already put one in the slot.
NetworkImageLoader& NetworkImageLoader::shared() {
  auto& slot = sharedSlot();
  releaseWithApplication();
  if (!slot) {
    Options options;
    // The writable cache location can be empty; the loader then runs with no disk cache.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty()) options.diskCacheDir = QDir(base).filePath(QStringLiteral("images"));
    slot = std::make_unique<NetworkImageLoader>(std::move(options));
  }
  return *slot;
}

// Moving into the slot destroys any loader that was there; a null `loader` makes the next `shared`
// build a default one.
void NetworkImageLoader::installShared(std::unique_ptr<NetworkImageLoader> loader) {
  releaseWithApplication();
  sharedSlot() = std::move(loader);
}

bool NetworkImageLoader::isFetchable(const QString& url) {
  const QString trimmed = trimText(url);
  if (trimmed.isEmpty()) return false;
  const QUrl parsed(trimmed, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty();
}

// The picture is scaled by the larger of the two ratios, so it covers the box. Source 2000x3000
// with box 300x200 gives sx 0.15, sy 0.067 and scale 0.15, so 300x450. With box 300x0, sy is 0 and
// the result is also 300x450. A scale of 1 or more, or both box sides 0, keeps the source size.
QSize NetworkImageLoader::decodedSize(QSize source, QSize box) {
  if (source.isEmpty()) return source;
  const double sx = box.width() > 0 ? double(box.width()) / source.width() : 0;
  const double sy = box.height() > 0 ? double(box.height()) / source.height() : 0;
  const double scale = std::max(sx, sy);
  if (scale <= 0 || scale >= 1) return source;
  return QSize(std::max(1, int(std::lround(source.width() * scale))),
               std::max(1, int(std::lround(source.height() * scale))));
}

QString NetworkImageLoader::keyOf(const QString& url, QSize box) {
  return QStringLiteral("%1x%2 ").arg(box.width()).arg(box.height()) + trimText(url);
}

std::optional<QImage> NetworkImageLoader::cached(const QString& url, QSize box) {
  const auto found = index_.find(keyOf(url, box));
  if (found == index_.end()) return std::nullopt;
  // `splice` moves the entry to the front without copying it; list iterators stay valid, so
  // `index_` stays correct.
  lru_.splice(lru_.begin(), lru_, found->second);
  return found->second->image;
}

bool NetworkImageLoader::load(const QString& url, QSize box, QObject* receiver, Done done) {
  if (!isFetchable(url)) return false;
  const QString trimmed = trimText(url);
  // A hit is still delivered through the event loop. The QPointer skips the call when the receiver
  // has gone by then, and a null receiver is never called.
  if (auto hit = cached(trimmed, box)) {
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        this,
        [guard, image = *hit, done = std::move(done)] {
          if (guard) done(image);
        },
        Qt::QueuedConnection);
    return true;
  }
  watch(receiver);
  // `operator[]` creates a `Fetch` with id 0 for a new address; a later load of the same address
  // joins its waiters.
  auto& fetch = fetches_[trimmed];
  fetch.waiters.push_back({receiver, receiver, box, std::move(done)});
  // An id of 0 means no download has been started for this address yet.
  if (!fetch.id) startFetch(trimmed);
  return true;
}

void NetworkImageLoader::cancel(const QString& url, QObject* receiver) {
  const auto found = fetches_.find(trimText(url));
  if (found == fetches_.end()) return;
  auto& waiters = found->second.waiters;
  // All of the receiver's waiters at this address go, whatever box they asked for.
  std::erase_if(waiters, [receiver](const Waiter& w) { return w.raw == receiver; });
  abortIfUnwanted(found->first);
}

void NetworkImageLoader::watch(QObject* receiver) {
  // `watched_` serves only as a set, so each receiver gets a single `destroyed` connection.
  if (!receiver || watched_.contains(receiver)) return;
  watched_.insert(receiver, 0);
  connect(receiver, &QObject::destroyed, this, [this, receiver] { forget(receiver); });
}

void NetworkImageLoader::forget(QObject* receiver) {
  watched_.remove(receiver);
  QStringList urls;
  for (auto& [url, fetch] : fetches_) {
    // Waiters whose QPointer has already gone null are dropped here too, whichever receiver they
    // belonged to.
    std::erase_if(fetch.waiters,
                  [receiver](const Waiter& w) { return w.raw == receiver || w.receiver.isNull(); });
    // Addresses are collected first, because `abortIfUnwanted` erases from `fetches_`, which would
    // break this loop.
    if (fetch.waiters.empty()) urls.append(url);
  }
  for (const QString& url : urls) abortIfUnwanted(url);
}

void NetworkImageLoader::abortIfUnwanted(const QString& url) {
  const auto found = fetches_.find(url);
  if (found == fetches_.end() || !found->second.waiters.empty()) return;
  const quint64 id = found->second.id;
  // The `Fetch` is erased even when its download never started; an answer that arrives later finds
  // no entry and is ignored.
  fetches_.erase(found);
  if (id)
    QMetaObject::invokeMethod(
        fetcher_, [fetcher = fetcher_, id] { fetcher->abort(id); }, Qt::QueuedConnection);
}

void NetworkImageLoader::startFetch(const QString& url) {
  // Ids start at 1, which keeps 0 free to mean "not started".
  const quint64 id = ++lastId_;
  fetches_[url].id = id;
  QMetaObject::invokeMethod(
      fetcher_, [fetcher = fetcher_, id, url] { fetcher->start(id, url); }, Qt::QueuedConnection);
}

void NetworkImageLoader::finishFetch(const QString& url, quint64 id, QByteArray body) {
  const auto found = fetches_.find(url);
  // The id check ignores a late answer from an old download. If download 3 was aborted and the
  // address was loaded again as 4, the body for 3 is dropped.
  if (found == fetches_.end() || found->second.id != id) return;
  // The waiters are moved out and the entry erased before decoding. A load of the same address
  // during the decode finds no `Fetch`, and no cache entry yet, so it starts a new download.
  std::vector<Waiter> waiters = std::move(found->second.waiters);
  fetches_.erase(found);

  // One decode per size asked for, off the UI thread.
  QList<QSize> boxes;
  for (const Waiter& w : waiters)
    if (!boxes.contains(w.box)) boxes.append(w.box);
  // Shared, so every decode callback of this download sees one list of waiters.
  auto shared = std::make_shared<std::vector<Waiter>>(std::move(waiters));
  for (const QSize box : boxes) {
    auto deliverTo = [this, shared, url, box](const QImage& image) {
      if (!image.isNull()) {
        store(keyOf(url, box), image);
        Q_EMIT imageReady(url, box);
      }
      // Only waiters for this box whose receiver is still alive are called, null image included.
      for (const Waiter& w : *shared)
        if (w.box == box && w.receiver) w.done(image);
    };
    // On failure, each box gets a null image at once, without a decode.
    if (body.isEmpty()) {
      deliverTo(QImage());
      continue;
    }
    // The watcher is a child of the loader and deletes itself after delivering.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [watcher, deliverTo] {
      watcher->deleteLater();
      deliverTo(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(decodeScaled, body, box, options_.maxSourcePixels));
  }
}

// An existing entry under the key is removed first, so its bytes are not counted twice.
void NetworkImageLoader::store(const QString& key, const QImage& image) {
  if (const auto found = index_.find(key); found != index_.end()) {
    cachedBytes_ -= found->second->image.sizeInBytes();
    lru_.erase(found->second);
    index_.erase(found);
  }
  const qint64 bytes = image.sizeInBytes();
  // A picture larger than the whole byte budget is not cached, but it has still been delivered to
  // its waiters.
  if (bytes > options_.maxBytes) return;
  lru_.push_front({key, image});
  index_[key] = lru_.begin();
  cachedBytes_ += bytes;
  // Entries are evicted from the least recently used end until count and bytes both fit. With 220
  // allowed, storing a 221st picture evicts the oldest one.
  while (!lru_.empty() &&
         (int(lru_.size()) > options_.maxImages || cachedBytes_ > options_.maxBytes)) {
    cachedBytes_ -= lru_.back().image.sizeInBytes();
    index_.erase(lru_.back().key);
    lru_.pop_back();
  }
}

}  // namespace orvane
