#pragma once

#include <QList>
#include <QRectF>

class QWidget;

namespace orvane::focus {

// A cover of the window (setFocusCover) that moves out of the focus's way instead of hiding what
// it covers: the mini player card. Focus arrival tells it where the focused control will lie once
// scrolled, so no control is out of reach of the keys while it shows. Implemented by the cover
// widget itself; everything runs on the UI thread.
class YieldingCover {
 public:
  // Where the cover sits when nothing asks it to move, in its window's coordinates. Scrolls aim
  // to bring a control clear of this place, so that the cover moves only where they cannot.
  virtual QRectF homeRect() const = 0;
  // The other places it may move to, in the order it prefers them. Where no scroll brings a
  // control clear of its home, scrolls aim to leave the control clear of one of these.
  virtual QList<QRectF> placesAside() const = 0;
  // The focused `node` will lie at `place` (window coordinates, after its scroll): the cover
  // moves where it leaves the place clear, or back home when home does.
  virtual void giveWay(const QWidget* node, const QRectF& place) = 0;

 protected:
  ~YieldingCover() = default;
};

}  // namespace orvane::focus
