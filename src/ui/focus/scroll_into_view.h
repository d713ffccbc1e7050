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
// it sits at the alignment point of each; `widget` may itself be a scroll area's viewport. Where
// that place lies under a cover of the window (the mini player card), the scroll goes on until
// the rectangle is clear of it, as far as the area can scroll. Runs on every focus arrival, also
// when the rectangle is already in view.
void scrollIntoView(QWidget* widget, const QRectF& rect);

// Where `rect` (in `widget`'s coordinates) will lie in its window once scrollIntoView has run.
QRectF placeAfterScroll(QWidget* widget, const QRectF& rect);

// True when `rect` would still lie under a cover of the window once scrollIntoView has run: no
// scroll can bring it clear, so the viewer would not see it take the focus.
bool staysCovered(QWidget* widget, const QRectF& rect);

}  // namespace orvane::focus
