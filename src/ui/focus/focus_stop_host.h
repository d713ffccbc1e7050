#pragma once

#include <QList>
#include <QRectF>

namespace orvane {

// One place inside a focus node that a directional move can land on.
struct FocusStop {
  int id = -1;
  QRectF rect;  // in the host widget's coordinates
};

// A focus node that holds many stops of its own, such as a catalogue view with one stop per
// item. Arrow keys move between its stops inside the node; the directional focus engine treats
// each shown stop as a candidate of its own when it moves focus into the node, and measures from
// the current stop when focus leaves it.
class FocusStopHost {
 public:
  virtual ~FocusStopHost() = default;

  // The current stop's rectangle in the host's coordinates; empty when there is none.
  virtual QRectF currentStopRect() const = 0;
  // The stops a move may land on now (those on screen), in reading order.
  virtual QList<FocusStop> shownStops() const = 0;
  // Makes `id` the stop that takes the focus highlight when the host gets focus.
  virtual void setCurrentStop(int id) = 0;
};

}  // namespace orvane
