#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Line glyphs of the filter control, drawn in a square box.
namespace orvane::filter_glyphs {

// Three lines of falling length (the filter menu icon).
void menu(QPainter& painter, const QRectF& box, const QColor& color);
// A chevron pointing down, or up.
void chevron(QPainter& painter, const QRectF& box, const QColor& color, bool up);
void check(QPainter& painter, const QRectF& box, const QColor& color);
void cross(QPainter& painter, const QRectF& box, const QColor& color);
// A three-quarter ring turned by `degrees`.
void spinner(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke,
             qreal degrees);

}  // namespace orvane::filter_glyphs
