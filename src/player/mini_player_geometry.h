#pragma once

#include <QPointF>
#include <QRectF>
#include <QList>
#include <QSizeF>

#include <optional>

namespace orvane::mini_player {

inline constexpr double kTitleBarHeight = 38;
// A pan moves the card only once it has travelled further than this.
inline constexpr double kDragThreshold = 8;

// The system's insets at the window's top and bottom (none on the desktop).
struct Insets {
  double top = 0;
  double bottom = 0;
};

// Where the card goes and how large it is: a 16:9 video area with the title bar below it.
struct CardPlacement {
  double width = 0;
  double videoHeight = 0;
  QPointF topLeft;

  double height() const { return videoHeight + kTitleBarHeight; }
  QRectF rect() const { return {topLeft, QSizeF(width, height())}; }
};

// 0.46 of the window's width, kept within 180 and 320.
double cardWidth(double windowWidth);

// The card in a window of `window`: at `dragOffset` when set, else at `sessionOffset` when it is
// not zero, else at the default place near the bottom right; then kept inside the window. The
// vertical bounds use the video height, not the card's. In a window too small for the bounds
// the card sits at their start (8 from the left, 8 below the top inset).
CardPlacement placeCard(QSizeF window, Insets insets, std::optional<QPointF> dragOffset,
                        QPointF sessionOffset);

// The places the card at `home` (a rectangle in a window of `window`) may give way to: home
// first, then home moved to the window's edges along either axis or both, nearest first, each
// with the whole card in the window.
QList<QPointF> cardPlaces(QRectF home, QSizeF window);

// Where the card at `home` (a rectangle in a window of `window`) goes so that it leaves `focus`
// (the focused control's ring, which matters most) and then `notices` clear, with some room: the
// first of its places that does. Where none clears them, the one that hides least of them.
QPointF placeClearOf(QRectF home, QSizeF window, std::optional<QRectF> focus,
                     const QList<QRectF>& notices);

// The card at `card` folded to its title bar, the bar where it was.
QRectF foldedCard(QRectF card);

// Where the card at `home` goes, and whole or folded: whole at placeClearOf's place when one of
// its places leaves `focus` clear; else folded to its title bar at the first folded place that
// does, so that the focus stays in sight even where the whole card, wherever it went, would hide
// it (a control wider than the room beside the card and taller than the room above and below).
// Where not even the folded card leaves it clear, whole at placeClearOf's place.
QRectF spotClearOf(QRectF home, QSizeF window, std::optional<QRectF> focus,
                   const QList<QRectF>& notices);

// The pan of the card's video area: the card follows only once the pan's total travel is longer
// than the threshold, from the update that crossed it on.
class PanTracker {
 public:
  void start();
  // The delta to move the card by, or none while the pan has not become a drag.
  std::optional<QPointF> update(QPointF delta);
  // Ends the pan; true when it had become a drag.
  bool end();
  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  QPointF travel_;
};

}  // namespace orvane::mini_player
