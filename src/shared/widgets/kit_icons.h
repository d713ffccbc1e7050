#pragma once

#include <QIcon>

#include <functional>

#include <QColor>
#include <QRectF>

class QPainter;

namespace orvane {

// Line icons of the kit, drawn on a 24-unit grid and scaled into any square.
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
};

// The frame every line icon set shares: a 24-unit grid centred in `rect` and scaled to `size`
// logical pixels, a round 1.9-unit pen in `color`, no fill; `draw` paints in grid units.
void paintLineIcon(QPainter& painter, const QRectF& rect, double size, const QColor& color,
                   const std::function<void(QPainter&)>& draw);

// Paints `icon` centred in `rect` at `size` logical pixels in `color`.
void paintKitIcon(QPainter& painter, KitIcon icon, const QRectF& rect, double size,
                  const QColor& color);

// The icon at the leading end of a text field (a search field's magnifier), sharp at twice the
// pixel density.
QIcon kitFieldIcon(KitIcon icon, const QColor& color);

}  // namespace orvane
