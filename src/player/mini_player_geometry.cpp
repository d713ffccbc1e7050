#include "player/mini_player_geometry.h"

#include <QLineF>

#include <algorithm>
#include <utility>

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

QList<QPointF> cardPlaces(QRectF home, QSizeF window) {
  const double lowest = std::max(kEdge, window.height() - home.height() - kEdge);
  const double rightmost = std::max(kEdge, window.width() - home.width() - kEdge);
  QList<QPointF> places;
  for (const double x : {home.left(), kEdge, rightmost})
    for (const double y : {home.top(), kEdge, lowest})
      if (!places.contains(QPointF(x, y))) places.append(QPointF(x, y));
  const QPointF from = home.topLeft();
  std::stable_sort(places.begin(), places.end(), [from](QPointF a, QPointF b) {
    return QLineF(from, a).length() < QLineF(from, b).length();
  });
  return places;
}

namespace {

struct Spot {
  QPointF at;
  std::pair<double, double> cost;  // how much it hides of the focus, then of the notices
};

// The first of the places of the card at `card` that hides least of the focus, then of the notices.
Spot bestSpot(QRectF card, QSizeF window, std::optional<QRectF> focus,
              const QList<QRectF>& notices) {
  std::optional<Spot> best;
  for (const QPointF& at : cardPlaces(card, window)) {
    const QRectF place(at, card.size());
    double hidden = 0;
    for (const QRectF& notice : notices) hidden += overlap(place, notice);
    const std::pair cost{focus ? overlap(place, *focus) : 0.0, hidden};
    if (!best || cost < best->cost) best = Spot{at, cost};
  }
  return best.value_or(Spot{card.topLeft(), {}});
}

}  // namespace

QPointF placeClearOf(QRectF home, QSizeF window, std::optional<QRectF> focus,
                     const QList<QRectF>& notices) {
  return bestSpot(home, window, focus, notices).at;
}

QRectF foldedCard(QRectF card) {
  return {card.left(), card.bottom() - kTitleBarHeight, card.width(), kTitleBarHeight};
}

QRectF spotClearOf(QRectF home, QSizeF window, std::optional<QRectF> focus,
                   const QList<QRectF>& notices) {
  const Spot whole = bestSpot(home, window, focus, notices);
  // A window too small for the card has no room for its folded places either.
  if (whole.cost.first == 0 || !QRectF(QPointF(), window).contains(home))
    return {whole.at, home.size()};
  const QRectF folded = foldedCard(home);
  const Spot small = bestSpot(folded, window, focus, notices);
  // Folded only where that leaves it clear: a focus larger than the room folding gives (a whole
  // page holding the keys) keeps the picture.
  if (small.cost.first == 0) return {small.at, folded.size()};
  return {whole.at, home.size()};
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
