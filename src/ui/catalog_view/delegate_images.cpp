/*
 * Hands catalogue delegates their pictures. get answers at once from the loader's memory cache;
 * otherwise it queues one request per size and URL and records each row that asked. schedulePump
 * then starts requests on a later event-loop turn, outside the paint. pump starts them newest
 * first, up to the in-flight bound. Each arrival repaints only its recorded rows. A failure is
 * remembered so the picture is not asked for again.
 */
#include "ui/catalog_view/delegate_images.h"

#include <QTimer>

#include "ui/images/network_image_loader.h"

namespace orvane {

std::optional<QImage> DelegateImages::get(const QString& url, QSize box, int row) {
  if (!NetworkImageLoader::isFetchable(url)) return std::nullopt;
  if (auto hit = NetworkImageLoader::shared().cached(url, box)) return hit;
  // The key joins the box size and the URL, so one URL wanted at two sizes is two requests.
  QString key = QStringLiteral("%1x%2 ").arg(box.width()).arg(box.height()) + url;
  if (failed_.contains(key)) return std::nullopt;
  if (const auto known = rows_.find(key); known != rows_.end()) {
    if (!known->contains(row)) known->append(row);
    return std::nullopt;
  }
  rows_.insert(key, {row});
  queue_.push_back({std::move(key), url, box});
  // Trimming drops the oldest entries and their row lists; requests already in flight have left
  // the queue and are kept.
  while (int(queue_.size()) > kMaxQueued) {
    rows_.remove(queue_.front().key);
    queue_.pop_front();
  }
  schedulePump();
  return std::nullopt;
}

void DelegateImages::schedulePump() {
  if (pumpScheduled_) return;
  pumpScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    pumpScheduled_ = false;
    pump();
  });
}

void DelegateImages::pump() {
  auto& loader = NetworkImageLoader::shared();
  while (inFlight_ < kMaxInFlight && !queue_.empty()) {
    // The back of the deque was pushed last, so the newest request starts first.
    Wanted next = std::move(queue_.back());
    queue_.pop_back();
    ++inFlight_;
    const QString key = next.key;
    const bool started = loader.load(next.url, next.box, this, [this, key](const QImage& image) {
      --inFlight_;
      const QList<int> rows = rows_.take(key);
      if (image.isNull()) failed_.insert(key);
      else if (repaintRow_)
        for (const int row : rows) repaintRow_(row);
      // The freed slot is filled on a later turn rather than inside the loader's callback.
      schedulePump();
    });
    // A load that does not start is marked failed at once, so get stops asking for it.
    if (!started) {
      --inFlight_;
      rows_.remove(key);
      failed_.insert(key);
    }
  }
}

}  // namespace orvane
