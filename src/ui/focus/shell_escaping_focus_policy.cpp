/*
 * Chooses where directional focus goes next for shells and similar containers. inDirection tries
 * the standard move first. If that fails, it searches each enclosing scope outward, stopping
 * before the root, and the first scope holding a qualifying candidate wins. If none does, it tries
 * moveRightIntoMiniPlayer. nearestCandidate filters the candidates, turns them into focus
 * candidates, and scores them: first only those on the current node's layer, then all of them.
 */
#include "ui/focus/shell_escaping_focus_policy.h"

#include <cmath>

#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_tree.h"

namespace orvane {
namespace {

// A candidate counts only when its centre lies more than this many pixels past the current edge.
// This keeps nodes that only touch or slightly overlap that edge out of the move.
constexpr double kEdgeSlack = 8;
// Keeps nodes out of the current row or column behind every node inside it.
constexpr double kOffBandPenalty = 100000;

// Moving Up from a rect whose top is at 100, a centre at y 91 qualifies but a centre at y 93 does
// not.
bool isInDirection(const QRectF& r, const QRectF& c, FocusDirection direction) {
  const QPointF centre = c.center();
  switch (direction) {
    case FocusDirection::Up:
      return centre.y() < r.top() - kEdgeSlack;
    case FocusDirection::Right:
      return centre.x() > r.right() + kEdgeSlack;
    case FocusDirection::Down:
      return centre.y() > r.bottom() + kEdgeSlack;
    case FocusDirection::Left:
      return centre.x() < r.left() - kEdgeSlack;
  }
  // Reached only for a value outside the four directions.
  return false;
}

// For example, moving Right: a candidate that overlaps vertically with dx 200 and dy 40 scores
// 210. One outside the band with dx 50 and dy 60 scores 100065, so the one in the band wins.
double score(const QRectF& r, const QRectF& c, FocusDirection direction) {
  const double dx = std::abs(c.center().x() - r.center().x());
  const double dy = std::abs(c.center().y() - r.center().y());
  if (direction == FocusDirection::Left || direction == FocusDirection::Right) {
    const bool overlap = r.top() < c.bottom() && r.bottom() > c.top();
    return (overlap ? 0 : kOffBandPenalty) + dx + 0.25 * dy;
  }
  const bool overlap = r.left() < c.right() && r.right() > c.left();
  return (overlap ? 0 : kOffBandPenalty) + dy + 0.25 * dx;
}

}  // namespace

std::optional<focus::FocusCandidate> ShellEscapingFocusPolicy::nearestCandidate(
    QWidget* current, FocusDirection direction, const QList<QWidget*>& candidates) {
  if (!current) return std::nullopt;
  const QRectF r = focus::focusRect(current);
  QList<QWidget*> nodes;
  nodes.reserve(candidates.size());
  for (QWidget* node : candidates) {
    // Hidden, ineligible or other-window nodes are dropped before their rectangles are measured.
    if (node == current || !focus::isEligible(node) || !focus::isShown(node)) continue;
    if (node->window() != current->window()) continue;
    nodes.append(node);
  }
  const QList<focus::FocusCandidate> candidatesNow = focus::candidatesOf(nodes, current);
  // The current's own layer first (the page, or the mini player card), then any.
  for (const bool sameLayerOnly : {true, false}) {
    std::optional<focus::FocusCandidate> best;
    double bestScore = 0;
    for (const focus::FocusCandidate& candidate : candidatesNow) {
      const QRectF& c = candidate.rect;
      // Candidates with no area are skipped, so a collapsed stop never wins.
      if (c.width() <= 0 || c.height() <= 0 || !isInDirection(r, c, direction)) continue;
      if (sameLayerOnly && !focus::onSameLayer(current, candidate.node)) continue;
      const double s = score(r, c, direction);
      // The strict comparison keeps the earlier candidate on a tie.
      if (!best || s < bestScore) {
        best = candidate;
        bestScore = s;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

QWidget* ShellEscapingFocusPolicy::nearestInDirection(QWidget* current, FocusDirection direction,
                                                      const QList<QWidget*>& candidates) {
  const auto best = nearestCandidate(current, direction, candidates);
  return best ? best->node : nullptr;
}

bool ShellEscapingFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  // Scopes are widened only when the ordinary move finds nothing.
  if (focus::moveInDirection(current, direction)) return true;
  QWidget* scope = focus::nearestScope(current);
  // The first outer scope with any candidate ends the search, even if a scope further out holds a
  // nearer node.
  for (QWidget* outer = focus::enclosingScope(scope); outer && !focus::isRootScope(outer);
       outer = focus::enclosingScope(outer)) {
    if (const auto target =
            nearestCandidate(current, direction, focus::traversalDescendants(outer))) {
      focus::giveFocus(*target);
      return true;
    }
  }
  // The last resort; its result is what this move returns.
  return moveRightIntoMiniPlayer(current, direction);
}

}  // namespace orvane
