/*
 * Darkens a picture with a black layer whose opacity falls as the brightness rises, hiding the
 * layer once nothing is left to darken.
 */
#include "features/player/picture_dim_layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvane {

PictureDimLayer::PictureDimLayer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pictureDim"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void PictureDimLayer::setLevel(double brightness) {
  // E.g. brightness 0.05 gives lround(255 × 0.95) = 242; brightness 1 gives 0, which hides the
  // layer so it costs no painting.
  alpha_ = static_cast<int>(std::lround(255 * (1 - std::clamp(brightness, 0.0, 1.0))));
  setVisible(alpha_ > 0);
  update();
}

void PictureDimLayer::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor(0, 0, 0, alpha_));
}

}  // namespace orvane
