#pragma once

#include <QEasingCurve>
#include <QRectF>

class QWidget;

namespace orvane::focus {

// Where focus arrival puts a control: this far into the view from its leading edge, over this
// long, easing out.
inline constexpr double kScrollAlignment = 0.18;
inline constexpr int kScrollDurationMs = 180;

// The ease-out of focus motion (ring, zoom and scroll): a quick start that settles gently.
QEasingCurve easeOut();

// Scrolls every scroll area around `rect` (in `widget`'s coordinates), innermost first, so that
// it sits at the alignment point of each; `widget` may itself be a scroll area's viewport. Runs
// on every focus arrival, also when the rectangle is already in view.
void scrollIntoView(QWidget* widget, const QRectF& rect);

}  // namespace orvane::focus
