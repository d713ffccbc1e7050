#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QThread;

namespace orvane {

// The one loader of pictures from the network for the whole app. Pictures are fetched over http
// and https only, kept on disk by a network disk cache, decoded on a worker thread already scaled
// to the size they are shown at, and kept in a memory cache bounded by count and bytes. Requests
// for the same address share one download; a request whose receiver has gone away is dropped,
// and a download nobody waits for any more is aborted. A body over the byte limit or a picture
// over the pixel limit is refused. UI thread only; nothing here blocks it: the network access
// manager, its disk cache and the replies live on a thread of the loader's own, so the UI thread
// only sees finished bodies and decoded pictures.
class NetworkImageLoader : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QString diskCacheDir;            // empty: no disk cache
    qint64 diskCacheBytes = 256LL << 20;
    int maxImages = 220;
    qint64 maxBytes = 0x3000000;
    qint64 maxBodyBytes = 8LL << 20;
    // Pictures whose stored size has more pixels than this are not decoded at all.
    qint64 maxSourcePixels = 40'000'000;
    int transferTimeoutMs = 20'000;
  };

  using Done = std::function<void(const QImage& image)>;

  explicit NetworkImageLoader(Options options, QObject* parent = nullptr);
  ~NetworkImageLoader() override;

  // The app's loader: the one installed, else one made at first use with a disk cache under the
  // cache location.
  static NetworkImageLoader& shared();
  // Installs `loader` as the app's (the app root and tests do this); null goes back to default.
  static void installShared(std::unique_ptr<NetworkImageLoader> loader);

  // Whether `url` names a picture this loader may fetch: a non-blank http or https address.
  static bool isFetchable(const QString& url);
  // The size a picture of `source` size is decoded at for a `box` of physical pixels: scaled to
  // cover the box, never enlarged. A box side of 0 follows the other side.
  static QSize decodedSize(QSize source, QSize box);

  // The decoded picture when the memory cache holds it.
  std::optional<QImage> cached(const QString& url, QSize box);
  // Loads `url` decoded for `box`; `done` runs later on the UI thread with the picture, or with
  // a null image when it failed, unless `receiver` has been destroyed by then. Gives false, and
  // starts nothing, for an address that is not fetchable. A cached picture is still delivered
  // later, never from inside this call.
  bool load(const QString& url, QSize box, QObject* receiver, Done done);

  // Drops what `receiver` waits for at `url`; the download stops when nobody else waits.
  void cancel(const QString& url, QObject* receiver);

  int cachedCount() const { return int(lru_.size()); }
  qint64 cachedBytes() const { return cachedBytes_; }
  // Downloads under way.
  int activeFetches() const { return int(fetches_.size()); }

 Q_SIGNALS:
  // A picture arrived in the memory cache.
  void imageReady(const QString& url, QSize box);

 private:
  struct Waiter {
    QPointer<QObject> receiver;
    QObject* raw = nullptr;  // to match it while it is being destroyed
    QSize box;
    Done done;
  };
  struct Fetch {
    quint64 id = 0;  // of the download on the network thread; 0 before it starts
    std::vector<Waiter> waiters;
  };
  struct Entry {
    QString key;
    QImage image;
  };

  class Fetcher;

  static QString keyOf(const QString& url, QSize box);
  void startFetch(const QString& url);
  void finishFetch(const QString& url, quint64 id, QByteArray body);
  void watch(QObject* receiver);
  void forget(QObject* receiver);
  void abortIfUnwanted(const QString& url);
  void store(const QString& key, const QImage& image);

  Options options_;
  QThread* thread_ = nullptr;
  Fetcher* fetcher_ = nullptr;  // lives on thread_
  quint64 lastId_ = 0;
  std::unordered_map<QString, Fetch> fetches_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<QString, std::list<Entry>::iterator> index_;
  qint64 cachedBytes_ = 0;
  QHash<QObject*, int> watched_;
};

}  // namespace orvane
