/*
 * Maps each AuthIcon to an SVG resource path and renders it with svgIconPixmap in a chosen colour.
 * authIcon bundles several such renders into one QIcon. tintedIcon works on any QIcon: it paints
 * the icon into a transparent square, then floods it with one colour that keeps only the icon's
 * shape.
 */
#include "ui/auth/auth_icons.h"

#include <QPainter>

#include <array>
#include <cmath>

#include "ui/svg_icon.h"

namespace orvane {

namespace {

QString authIconPath(AuthIcon icon) {
  // In the order of AuthIcon.
  static const std::array<QString, 21> kPaths = {
      QStringLiteral(":/assets/icons/auth/chevron_left.svg"),
      QStringLiteral(":/assets/icons/auth/arrow_forward.svg"),
      QStringLiteral(":/assets/icons/auth/plus.svg"),
      QStringLiteral(":/assets/icons/auth/check.svg"),
      QStringLiteral(":/assets/icons/auth/close.svg"),
      QStringLiteral(":/assets/icons/auth/television.svg"),
      QStringLiteral(":/assets/icons/auth/link.svg"),
      QStringLiteral(":/assets/icons/auth/person.svg"),
      QStringLiteral(":/assets/icons/auth/lock.svg"),
      QStringLiteral(":/assets/icons/auth/eye.svg"),
      QStringLiteral(":/assets/icons/auth/qr_code.svg"),
      QStringLiteral(":/assets/icons/auth/wifi.svg"),
      QStringLiteral(":/assets/icons/auth/wifi_off.svg"),
      QStringLiteral(":/assets/icons/auth/refresh.svg"),
      QStringLiteral(":/assets/icons/auth/copy.svg"),
      QStringLiteral(":/assets/icons/auth/camera.svg"),
      QStringLiteral(":/assets/icons/auth/send.svg"),
      QStringLiteral(":/assets/icons/auth/eye_off.svg"),
      QStringLiteral(":/assets/icons/auth/key.svg"),
      QStringLiteral(":/assets/icons/auth/folder_open.svg"),
      QStringLiteral(":/assets/icons/auth/qr_scanner.svg"),
  };
  // The enum's value is the index, so the table's order must follow AuthIcon's and a new icon
  // needs its path at the same position; std::array's operator[] does no bounds check.
  return kPaths[size_t(icon)];
}

QPixmap transparentSquare(int size, qreal dpr) {
  // The pixmap is sized in device pixels, at least one: size 24 at dpr 1.5 gives 36 × 36, and size
  // 0 still gives 1 × 1. Setting the ratio lets painters work in logical pixels.
  const int device = std::max(1, int(std::ceil(size * dpr)));
  QPixmap pm(device, device);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QPixmap paintAuthIcon(AuthIcon icon, int size, const QColor& color, qreal dpr) {
  return svgIconPixmap(authIconPath(icon), size, color, dpr);
}

QIcon authIcon(AuthIcon icon, const QColor& color) {
  QIcon result;
  // Each size is rendered at ratios 1 and 2, so QIcon can pick the closest pixmap on normal and
  // high-density screens.
  for (int size : {16, 24, 32, 48}) {
    result.addPixmap(paintAuthIcon(icon, size, color, 1.0));
    result.addPixmap(paintAuthIcon(icon, size, color, 2.0));
  }
  return result;
}

QPixmap tintedIcon(const QIcon& icon, int size, const QColor& color, qreal dpr) {
  QPixmap pm = transparentSquare(size, dpr);
  // A null icon yields the empty transparent square rather than a filled one.
  if (icon.isNull()) return pm;
  QPainter p(&pm);
  icon.paint(&p, QRect(0, 0, size, size));
  // SourceIn keeps the alpha already painted and replaces its colour, so only the icon's shape
  // takes `color` and antialiased edges keep their partial coverage.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRect(0, 0, size, size), color);
  return pm;
}

}  // namespace orvane
