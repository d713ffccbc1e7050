#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvane {

// Line icons of the kit: SVG files in assets/icons/kit, drawn on a 24-unit grid and scaled into
// any square.
enum class KitIcon {
  inbox,
  bookmark,
  bookmarkFilled,
  movie,
  bell,
  error,
  chevronLeft,
  chevronUp,
  chevronDown,
  search,
  star,
  play,
  heart,
  heartFilled,
  close,
  lock,
  tv,
  history,
  arrows,
  checklist,
  selectAll,
  trash,
  sweep,
  repeat,
  grid,
  sliders,
  sparkle,
  systemUpdate,
  megaphone,
  plus,
};

// The resource path of `icon`.
QString kitIconPath(KitIcon icon);

// Paints `icon` centred in `rect` at `size` logical pixels in `color`.
void paintKitIcon(QPainter& painter, KitIcon icon, const QRectF& rect, double size,
                  const QColor& color);

// The icon at the leading end of a text field (a search field's magnifier), sharp at twice the
// pixel density.
QIcon kitFieldIcon(KitIcon icon, const QColor& color);

}  // namespace orvane
