#include "player/mini_player_geometry.h"

#include <QLineF>

#include <algorithm>
#include <tuple>

#include "core/utils/text_rules.h"

namespace orvane::mini_player {

namespace {
constexpr double kMinWidth = 180;
constexpr double kMaxWidth = 320;
constexpr double kEdge = 8;
constexpr double kDefaultRight = 14;
constexpr double kDefaultBottom = 76;
}  // namespace

double cardWidth(double windowWidth) {
  return safeClamp(windowWidth * 0.46, kMinWidth, kMaxWidth);
}

CardPlacement placeCard(QSizeF window, Insets insets, std::optional<QPointF> dragOffset,
                        QPointF sessionOffset) {
  CardPlacement card;
  card.width = cardWidth(window.width());
  card.videoHeight = 9 * card.width / 16;
  const double w = card.width;
  const double h = card.videoHeight;
  QPointF wanted;
  if (dragOffset) {
    wanted = *dragOffset;
  } else if (!sessionOffset.isNull()) {
    wanted = sessionOffset;
  } else {
    wanted = {window.width() - w - kDefaultRight,
              window.height() - h - insets.bottom - kDefaultBottom};
  }
  // safeClamp: a window narrower or lower than the card gives an empty range.
  card.topLeft = {safeClamp(wanted.x(), kEdge, window.width() - w - kEdge),
                  safeClamp(wanted.y(), insets.top + kEdge,
                            window.height() - h - insets.bottom - kEdge)};
  return card;
}

namespace {

// The room kept between the card and what it leaves clear (a ring grows a little with its zoom).
constexpr double kClearRoom = 8;

double overlap(const QRectF& a, const QRectF& b) {
  const QRectF both = a.intersected(b.adjusted(-kClearRoom, -kClearRoom, kClearRoom, kClearRoom));
  return both.isEmpty() ? 0 : both.width() * both.height();
}

}  // namespace

QPointF placeClearOf(QRectF home, QSizeF window, std::optional<QRectF> focus,
                     const QList<QRectF>& notices) {
  const double lowest = std::max(kEdge, window.height() - home.height() - kEdge);
  const double rightmost = std::max(kEdge, window.width() - home.width() - kEdge);
  const double xs[] = {home.left(), kEdge, rightmost};
  const double ys[] = {home.top(), kEdge, lowest};
  QPointF best = home.topLeft();
  std::tuple<double, double, double> bestCost{-1, 0, 0};
  for (const double x : xs) {
    for (const double y : ys) {
      const QRectF place(QPointF(x, y), home.size());
      double hidden = 0;
      for (const QRectF& notice : notices) hidden += overlap(place, notice);
      const std::tuple cost{focus ? overlap(place, *focus) : 0.0, hidden,
                            QLineF(home.topLeft(), place.topLeft()).length()};
      if (std::get<0>(bestCost) < 0 || cost < bestCost) {
        bestCost = cost;
        best = place.topLeft();
      }
    }
  }
  return best;
}

void PanTracker::start() {
  dragging_ = false;
  travel_ = {};
}

std::optional<QPointF> PanTracker::update(QPointF delta) {
  travel_ += delta;
  if (!dragging_ && QLineF(QPointF(), travel_).length() > kDragThreshold) dragging_ = true;
  if (!dragging_) return std::nullopt;
  return delta;
}

bool PanTracker::end() {
  const bool was = dragging_;
  dragging_ = false;
  travel_ = {};
  return was;
}

}  // namespace orvane::mini_player
