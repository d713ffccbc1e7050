/*
 * Maps each KitIcon enumerator to an SVG resource path and draws it through `paintSvgIcon`, either
 * onto a caller's painter or into a small pixmap that becomes a QIcon.
 */
#include "ui/kit_icons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

#include "ui/svg_icon.h"

namespace orvane {

QString kitIconPath(KitIcon icon) {
  // In the order of KitIcon.
  static const std::array<QString, 30> kPaths = {
      QStringLiteral(":/assets/icons/kit/inbox.svg"),
      QStringLiteral(":/assets/icons/kit/bookmark.svg"),
      QStringLiteral(":/assets/icons/kit/bookmark_filled.svg"),
      QStringLiteral(":/assets/icons/kit/movie.svg"),
      QStringLiteral(":/assets/icons/kit/bell.svg"),
      QStringLiteral(":/assets/icons/kit/error.svg"),
      QStringLiteral(":/assets/icons/kit/chevron_left.svg"),
      QStringLiteral(":/assets/icons/kit/chevron_up.svg"),
      QStringLiteral(":/assets/icons/kit/chevron_down.svg"),
      QStringLiteral(":/assets/icons/kit/search.svg"),
      QStringLiteral(":/assets/icons/kit/star.svg"),
      QStringLiteral(":/assets/icons/kit/play.svg"),
      QStringLiteral(":/assets/icons/kit/heart.svg"),
      QStringLiteral(":/assets/icons/kit/heart_filled.svg"),
      QStringLiteral(":/assets/icons/kit/close.svg"),
      QStringLiteral(":/assets/icons/kit/lock.svg"),
      QStringLiteral(":/assets/icons/kit/tv.svg"),
      QStringLiteral(":/assets/icons/kit/history.svg"),
      QStringLiteral(":/assets/icons/kit/arrows.svg"),
      QStringLiteral(":/assets/icons/kit/checklist.svg"),
      QStringLiteral(":/assets/icons/kit/select_all.svg"),
      QStringLiteral(":/assets/icons/kit/trash.svg"),
      QStringLiteral(":/assets/icons/kit/sweep.svg"),
      QStringLiteral(":/assets/icons/kit/repeat.svg"),
      QStringLiteral(":/assets/icons/kit/grid.svg"),
      QStringLiteral(":/assets/icons/kit/sliders.svg"),
      QStringLiteral(":/assets/icons/kit/sparkle.svg"),
      QStringLiteral(":/assets/icons/kit/system_update.svg"),
      QStringLiteral(":/assets/icons/kit/megaphone.svg"),
      QStringLiteral(":/assets/icons/kit/plus.svg"),
  };
  // The enumerator's position is the index, so the array must list the 30 paths in the enum's
  // order, and `icon` must be one of those 30.
  return kPaths[size_t(icon)];
}

void paintKitIcon(QPainter& painter, KitIcon icon, const QRectF& rect, double size,
                  const QColor& color) {
  paintSvgIcon(painter, kitIconPath(icon), rect, size, color);
}

QIcon kitFieldIcon(KitIcon icon, const QColor& color) {
  // 40x40 device pixels at ratio 2 make a 20x20 logical square; the icon is drawn at 18 inside it.
  QPixmap pixmap(QSize(40, 40));
  pixmap.setDevicePixelRatio(2);
  // The pixmap is cleared to transparent before painting, so only the icon's strokes show in the
  // field.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintKitIcon(p, icon, QRectF(0, 0, 20, 20), 18, color);
  // The painter is ended before the pixmap is handed to QIcon.
  p.end();
  return QIcon(pixmap);
}

}  // namespace orvane
