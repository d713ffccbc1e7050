/*
 * Gives a catalogue delegate the picture for a URL at a given decoded size, without blocking
 * paint. It returns a memory-cache hit at once. Otherwise it starts a load whose callback either
 * records a failure or asks the attached viewport to repaint, so a later get finds the picture in
 * the cache. Outstanding loads are kept in arrival order and trimmed from the oldest.
 */
#include "shared/widgets/catalog_view/delegate_images.h"

#include "shared/widgets/images/network_image_loader.h"

namespace orvane {

std::optional<QImage> DelegateImages::get(const QString& url, QSize box) {
  if (!NetworkImageLoader::isFetchable(url)) return std::nullopt;
  auto& loader = NetworkImageLoader::shared();
  if (auto hit = loader.cached(url, box)) return hit;
  // Keyed by size as well as URL, for example "120x80 " + url, so one picture wanted at two sizes
  // is loaded twice and tracked separately.
  const QString key = QStringLiteral("%1x%2 ").arg(box.width()).arg(box.height()) + url;
  // A key that failed is not retried. A key already loading is not requested again, so repeated
  // paints while a load runs start nothing new.
  if (failed_.contains(key) || urlOf_.contains(key)) return std::nullopt;
  urlOf_.insert(key, url);
  pending_.push_back(key);
  loader.load(url, box, this, [this, key](const QImage& image) {
    urlOf_.remove(key);
    std::erase(pending_, key);
    // A null image marks the key failed, so later gets return none at once.
    if (image.isNull()) {
      failed_.insert(key);
      return;
    }
    if (viewport_) viewport_->update();
  });
  // Past the bound, the oldest pending keys are dropped and their loads cancelled. The picture of
  // the latest call is always kept.
  while (int(pending_.size()) > kMaxPending) {
    const QString oldest = pending_.front();
    pending_.pop_front();
    loader.cancel(urlOf_.take(oldest), this);
  }
  return std::nullopt;
}

}  // namespace orvane
