#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvane {

// Monochrome icons kept as SVG files in the resources (assets/icons/...). Each file is drawn in
// black on a 24-unit view box; its shape is filled with the colour the caller passes, so one file
// serves every theme colour. Rendered pixmaps are kept in QPixmapCache per file, size, colour and
// device pixel ratio, since most icons are painted on every frame. GUI thread only.

// The icon at resource `path` as a pixmap of `size` logical pixels square at ratio `dpr`.
QPixmap svgIconPixmap(const QString& path, double size, const QColor& color, qreal dpr);

// Paints the icon at resource `path` centred in `rect`, `size` logical pixels square.
void paintSvgIcon(QPainter& painter, const QString& path, const QRectF& rect, double size,
                  const QColor& color);

}  // namespace orvane
