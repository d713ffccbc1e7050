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
// that place lies under a cover of the window (the mini player card at its home place), the
// scroll goes on until the rectangle is clear of it, as far as the area can scroll. A cover that
// gives way then moves off where the rectangle will lie when it holds the focus. Runs on every
// focus arrival, also when the rectangle is already in view.
void scrollIntoView(QWidget* widget, const QRectF& rect);

// Ends the focus scrolls of the areas around `widget` at once, so that a key pressed while they
// run moves from where the control is going, not from where it passes.
void finishScrolls(QWidget* widget);

// The covers that give way move off `rect` (in `widget`'s coordinates, where it will lie once
// scrollIntoView has run), without a scroll: for a part of a control that took the focus (a
// list row's button).
void uncover(QWidget* widget, const QRectF& rect);

// Where `rect` (in `widget`'s coordinates) will lie in its window once scrollIntoView has run.
QRectF placeAfterScroll(QWidget* widget, const QRectF& rect);

// True when `rect` would still lie under a cover of the window that never gives way once
// scrollIntoView has run: no scroll can bring it clear, so the viewer would not see it take the
// focus.
bool staysCovered(QWidget* widget, const QRectF& rect);

}  // namespace orvane::focus
