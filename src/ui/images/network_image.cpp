/*
 * Each show or resize asks the shared loader for the address at a box from decodeBox_, skipping
 * the request when the box is unchanged. A cache hit shows at once without a fade. A later reply
 * must still match the address and box before it replaces the picture and fades in, with the
 * placeholder beneath until it is fully opaque.
 */
#include "ui/images/network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/images/network_image_loader.h"

namespace orvane {

void paintFitted(QPainter& painter, const QImage& image, const QRectF& rect, ImageFit fit) {
  if (image.isNull() || rect.isEmpty()) return;
  const QSizeF source = image.size();
  const double sx = rect.width() / source.width();
  const double sy = rect.height() / source.height();
  // Cover takes the larger ratio and the clip crops the overflow, while contain takes the smaller.
  // For a 200×100 image in 100×100, cover scales by 1.0 to 200×100 and contain by 0.5 to 100×50.
  const double scale = fit == ImageFit::cover ? std::max(sx, sy) : std::min(sx, sy);
  const QSizeF drawn = source * scale;
  const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                      drawn.width(), drawn.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

NetworkImage::NetworkImage(ImageFit fit, int fadeMs, DecodeBox decodeBox, QWidget* parent)
    : QWidget(parent), fit_(fit), fadeMs_(fadeMs), decodeBox_(std::move(decodeBox)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NetworkImage::setUrl(const QString& url) {
  if (url == url_) return;
  // The pending request is dropped under the old address before that address is replaced.
  if (requested_) NetworkImageLoader::shared().cancel(url_, this);
  url_ = url;
  image_ = QImage();
  box_ = QSize();
  requested_ = false;
  request();
  update();
}

void NetworkImage::setPlaceholder(Placeholder placeholder) {
  placeholder_ = std::move(placeholder);
  update();
}

void NetworkImage::setRadius(double radius) {
  radius_ = radius;
  update();
}

void NetworkImage::setTransform(std::function<QImage(const QImage&)> transform) {
  transform_ = std::move(transform);
}

void NetworkImage::resizeEvent(QResizeEvent*) { request(); }
void NetworkImage::showEvent(QShowEvent*) { request(); }

void NetworkImage::request() {
  if (!isVisible() || width() <= 0 || height() <= 0) return;
  if (!NetworkImageLoader::isFetchable(url_)) return;
  const QSize box = decodeBox_(QSizeF(size()), devicePixelRatioF());
  // setUrl clears box_, so a new address is not skipped because its box matches the old one.
  if (box == box_) return;
  box_ = box;
  auto& loader = NetworkImageLoader::shared();
  requested_ = true;
  if (auto hit = loader.cached(url_, box)) {
    image_ = transform_ ? transform_(*hit) : *hit;
    opacity_ = 1;
    return;
  }
  const QString url = url_;
  loader.load(url_, box, this, [this, url, box](const QImage& image) {
    // url is captured by value so that a late reply for an earlier address or box, or a failed
    // load, is dropped.
    if (url != url_ || box != box_ || image.isNull()) return;
    image_ = transform_ ? transform_(image) : image;
    if (fadeMs_ > 0) {
      if (!fade_) {
        fade_ = new QVariantAnimation(this);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
          opacity_ = v.toDouble();
          update();
        });
      }
      fade_->stop();
      fade_->setDuration(fadeMs_);
      fade_->setStartValue(0.0);
      fade_->setEndValue(1.0);
      fade_->start();
      // Opacity starts at 0 and each valueChanged of the fade raises it toward 1.
      opacity_ = 0;
    }
    update();
    Q_EMIT imageShown();
  });
}

void NetworkImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  if (radius_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(r, radius_, radius_);
    painter.setClipPath(clip);
  }
  // The placeholder is also drawn during the fade, so the picture blends over it.
  if (image_.isNull() || opacity_ < 1) {
    if (placeholder_) placeholder_(painter, r);
  }
  if (!image_.isNull()) {
    painter.setOpacity(opacity_);
    paintFitted(painter, image_, r, fit_);
  }
}

}  // namespace orvane
