/*
 * Implements the spatial focus model that the policies call. Scopes, traps, covers, entries and
 * traversal flags live as dynamic widget properties. traversalDescendants gathers a scope's
 * focusable nodes, isEligible and isShown filter them, and candidatesOf turns them into rectangles
 * in window coordinates, one per stop for a FocusStopHost. closestInDirection then picks the
 * target. moveInDirection runs this scope by scope outward, and giveFocus applies the result,
 * setting a host's stop before focusing it.
 */
#include "ui/focus/focus_tree.h"

#include "ui/focus/focus_stop_host.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/focus/yielding_cover.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::focus {
namespace {

constexpr const char* kScopeProperty = "focusScope";
constexpr const char* kEdgeProperty = "focusEdge";
constexpr const char* kDescendantsFocusable = "descendantsFocusable";
constexpr const char* kDescendantsTraversable = "descendantsTraversable";
constexpr const char* kTrapProperty = "focusTrap";
constexpr const char* kEntryProperty = "focusEntry";
constexpr const char* kCoverProperty = "focusCover";

// An unset property counts as on; only a property explicitly set to false switches the flag off.
bool flagOff(const QWidget* widget, const char* name) {
  const QVariant value = widget->property(name);
  return value.isValid() && !value.toBool();
}

// True when an ancestor of `widget` (inside its window) has the flag switched off.
bool forbiddenByAncestor(const QWidget* widget, const char* name) {
  // The walk starts at the parent, so a widget's own flag never forbids the widget itself; it can
  // switch off its descendants and stay focusable.
  for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
    if (flagOff(p, name)) return true;
    if (p->isWindow()) break;
  }
  return false;
}

// Post-order: a child's descendants are appended before the child itself. Hidden children,
// separate windows and everything under a widget with traversal off are skipped, and scopes are
// descended into but never listed.
void collect(QWidget* parent, QList<QWidget*>& out) {
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || child->isHidden()) continue;
    if (!flagOff(child, kDescendantsTraversable)) collect(child, out);
    if (child->focusPolicy() != Qt::NoFocus && !isFocusScope(child)) out.append(child);
  }
}

// A candidate must sit wholly past the current edge, and touching counts: moving Down from a rect
// ending at y=100, a candidate starting at 100 qualifies and one starting at 99 does not.
bool liesBeyond(const QRectF& c, const QRectF& r, FocusDirection direction) {
  switch (direction) {
    case FocusDirection::Up:
      return c.bottom() <= r.top();
    case FocusDirection::Down:
      return c.top() >= r.bottom();
    case FocusDirection::Left:
      return c.right() <= r.left();
    case FocusDirection::Right:
      return c.left() >= r.right();
  }
  return false;
}

bool isVertical(FocusDirection direction) {
  return direction == FocusDirection::Up || direction == FocusDirection::Down;
}

// The overlap on the cross axis must have positive length; rectangles that only touch edges are
// outside the band.
bool sharesBand(const QRectF& c, const QRectF& r, FocusDirection direction) {
  return isVertical(direction) ? (c.left() < r.right() && c.right() > r.left())
                               : (c.top() < r.bottom() && c.bottom() > r.top());
}

// The distance along the move from the current rect's leading edge to the candidate's near edge;
// it is never negative for a candidate that liesBeyond accepted.
double edgeGap(const QRectF& c, const QRectF& r, FocusDirection direction) {
  switch (direction) {
    case FocusDirection::Up:
      return r.top() - c.bottom();
    case FocusDirection::Down:
      return c.top() - r.bottom();
    case FocusDirection::Left:
      return r.left() - c.right();
    case FocusDirection::Right:
      return c.left() - r.right();
  }
  return 0;
}

// The eligible, shown candidates of a scope for a move from `current`.
QList<FocusCandidate> scopeCandidates(QWidget* current, QWidget* scope) {
  QList<QWidget*> nodes;
  for (QWidget* node : traversalDescendants(scope))
    if (node != current && isEligible(node) && isShown(node)) nodes.append(node);
  return candidatesOf(nodes, current);
}

const FocusCandidate* closestInScope(QWidget* current, const QList<FocusCandidate>& candidates,
                                     FocusDirection direction) {
  // The current's own layer first (the page, or the mini player's card), then any: the card
  // floats and gives way, so where it happens to be must not hide the page's own controls.
  for (const bool sameLayerOnly : {true, false}) {
    QList<QRectF> rects;
    QList<qsizetype> at;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
      if (sameLayerOnly && !onSameLayer(current, candidates[i].node)) continue;
      rects.append(candidates[i].rect);
      at.append(i);
    }
    // Indices are mapped back through at, because rects holds only the filtered candidates.
    const int best = closestInDirection(focusRect(current), rects, direction);
    if (best >= 0) return &candidates[at[best]];
  }
  return nullptr;
}

}  // namespace

void setFocusScope(QWidget* widget, bool scope) { widget->setProperty(kScopeProperty, scope); }

// Every window is a scope, so nearestScope stops at the window at the latest.
bool isFocusScope(const QWidget* widget) {
  return widget && (widget->isWindow() || widget->property(kScopeProperty).toBool());
}

QWidget* nearestScope(QWidget* node) {
  for (QWidget* w = node; w; w = w->parentWidget()) {
    if (isFocusScope(w)) return w;
  }
  return nullptr;
}

QWidget* enclosingScope(QWidget* scope) {
  // A window has no enclosing scope, so moves never cross into another window.
  if (!scope || scope->isWindow()) return nullptr;
  return nearestScope(scope->parentWidget());
}

bool isRootScope(const QWidget* scope) { return scope && scope->isWindow(); }

void setDirectionalEdge(QWidget* scope, FocusEdge edge) {
  scope->setProperty(kEdgeProperty, static_cast<int>(edge));
}

FocusEdge directionalEdge(const QWidget* scope) {
  const QVariant value = scope->property(kEdgeProperty);
  // An unset edge reads as Stop, which keeps moves inside the scope unless it is set otherwise.
  return value.isValid() ? static_cast<FocusEdge>(value.toInt()) : FocusEdge::Stop;
}

void setDescendantsFocusable(QWidget* widget, bool focusable) {
  widget->setProperty(kDescendantsFocusable, focusable);
}

void setDescendantsTraversable(QWidget* widget, bool traversable) {
  widget->setProperty(kDescendantsTraversable, traversable);
}

bool canTakeFocus(const QWidget* node) {
  return node && node->focusPolicy() != Qt::NoFocus && node->isEnabled() &&
         !forbiddenByAncestor(node, kDescendantsFocusable);
}

bool scopeCanTakeFocus(const QWidget* scope) {
  return scope && scope->isEnabled() && !forbiddenByAncestor(scope, kDescendantsFocusable);
}

void setFocusTrap(QWidget* layer) {
  // A trap is also a scope, so a move from inside it starts its search there.
  layer->setProperty(kTrapProperty, true);
  setFocusScope(layer);
}

QWidget* activeTrap(const QWidget* window) {
  if (!window) return nullptr;
  // Later children are drawn above earlier ones (raise() moves a child to the end).
  const QObjectList& children = window->children();
  // Walking the children from the back finds the top-most shown trap; only direct children of the
  // window count.
  for (auto it = children.crbegin(); it != children.crend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (child && !child->isHidden() && child->property(kTrapProperty).toBool()) return child;
  }
  return nullptr;
}

bool isEligible(const QWidget* node) {
  // Eligible means not a scope itself, focusable, in the Tab chain, not under an ancestor with
  // traversal off, and inside the top trap whenever a trap shows.
  if (!node || isFocusScope(node) || !canTakeFocus(node) || !(node->focusPolicy() & Qt::TabFocus) ||
      forbiddenByAncestor(node, kDescendantsTraversable))
    return false;
  const QWidget* trap = activeTrap(node->window());
  return !trap || trap->isAncestorOf(node);
}

void setFocusCover(QWidget* layer) { layer->setProperty(kCoverProperty, true); }

namespace {

// The shown covers of `window` that may hide `node`, in stacking order.
QList<QWidget*> coversOf(const QWidget* window, const QWidget* node) {
  QList<QWidget*> out;
  if (!window) return out;
  // Dialogs and sheets are drawn over the covers, and dim them.
  if (const QWidget* trap = activeTrap(window); trap && node && trap->isAncestorOf(node)) return out;
  for (QObject* object : window->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isHidden() || child->isWindow() || !child->property(kCoverProperty).toBool())
      continue;
    // A cover never hides itself or its own contents.
    if (node && (child == node || child->isAncestorOf(node))) continue;
    out.append(child);
  }
  return out;
}

}  // namespace

QList<QRectF> coverRects(const QWidget* window, const QWidget* node, CoverPlace place) {
  QList<QRectF> out;
  for (QWidget* cover : coversOf(window, node)) {
    const auto* yielding = dynamic_cast<const YieldingCover*>(cover);
    // fixed keeps only covers that cannot yield; home puts each yielding cover at its home
    // rectangle; any other place takes every cover where it is now.
    if (yielding && place == CoverPlace::fixed) continue;
    out.append(yielding && place == CoverPlace::home ? yielding->homeRect() : windowRect(cover));
  }
  return out;
}

// The first choice has every cover at home, then there is one choice for each aside place of each
// yielding cover, with only that cover moved. Example: two yielding covers with two places and one
// place aside give 1 + 2 + 1 = 4 choices.
QList<QList<QRectF>> coverChoices(const QWidget* window, const QWidget* node) {
  const QList<QRectF> home = coverRects(window, node, CoverPlace::home);
  QList<QList<QRectF>> choices{home};
  const QList<QWidget*> covers = coversOf(window, node);
  for (qsizetype i = 0; i < covers.size(); ++i) {
    const auto* yielding = dynamic_cast<const YieldingCover*>(covers[i]);
    if (!yielding) continue;
    for (const QRectF& aside : yielding->placesAside()) {
      QList<QRectF> moved = home;
      moved[i] = aside;
      choices.append(moved);
    }
  }
  return choices;
}

QList<YieldingCover*> yieldingCovers(const QWidget* window, const QWidget* node) {
  QList<YieldingCover*> out;
  for (QWidget* cover : coversOf(window, node))
    if (auto* yielding = dynamic_cast<YieldingCover*>(cover)) out.append(yielding);
  return out;
}

namespace {

// The cover of the window that holds `node`, or none.
const QWidget* coverHolding(const QWidget* node) {
  // The walk stops before the window, so the window's own property is never read.
  for (const QWidget* w = node; w && !w->isWindow(); w = w->parentWidget())
    if (w->property(kCoverProperty).toBool()) return w;
  return nullptr;
}

}  // namespace

bool onSameLayer(const QWidget* current, const QWidget* node) {
  // Two nodes outside any cover share a layer, since both give nullptr.
  return coverHolding(current) == coverHolding(node);
}

bool isShown(const QWidget* node) {
  if (!node || !node->isVisible()) return false;
  // A stop host counts as shown whole; candidatesOf checks its stops for cover one by one.
  if (dynamic_cast<const FocusStopHost*>(node)) return true;
  auto* widget = const_cast<QWidget*>(node);
  return !staysCovered(widget, QRectF(widget->rect()));
}

bool scrolledOutOfRow(const QWidget* node, const QWidget* current) {
  if (!node) return false;
  const QRectF rect = windowRect(node);
  for (const QWidget* p = node->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    // Only a widget that is a scroll area's viewport counts, and the viewport holding current is
    // skipped, so the items of the current node's own row stay candidates.
    if (!area || area->viewport() != p || (current && p->isAncestorOf(current))) continue;
    // Rows only: a page's body that scrolls down keeps its controls above and below reachable
    // from its header and bars, which scroll them in.
    const QScrollBar* along = area->horizontalScrollBar();
    // A viewport with no horizontal range hides nothing by this test; otherwise a node wholly
    // outside the viewport is dropped.
    if (along->maximum() > along->minimum() && !rect.intersects(windowRect(p))) return true;
  }
  return false;
}

QList<QWidget*> traversalDescendants(QWidget* scope) {
  QList<QWidget*> out;
  if (!scopeCanTakeFocus(scope) || flagOff(scope, kDescendantsTraversable)) return out;
  collect(scope, out);
  return out;
}

QRectF windowRect(const QWidget* widget) {
  const QWidget* window = widget->window();
  // mapTo places the widget in its window, and a window itself sits at the origin; the size is the
  // widget's full size, not clipped.
  const QPoint origin = widget == window ? QPoint(0, 0) : widget->mapTo(window, QPoint(0, 0));
  return QRectF(origin, QSizeF(widget->size()));
}

QRectF focusRect(const QWidget* node) {
  if (const auto* host = dynamic_cast<const FocusStopHost*>(node)) {
    const QRectF stop = host->currentStopRect();
    // The host's current stop, shifted from host to window coordinates, stands for the host when a
    // move is measured from it.
    if (!stop.isEmpty()) return stop.translated(windowRect(node).topLeft());
  }
  return windowRect(node);
}

QList<FocusCandidate> candidatesOf(const QList<QWidget*>& nodes, const QWidget* current) {
  QList<FocusCandidate> out;
  out.reserve(nodes.size());
  for (QWidget* node : nodes) {
    if (scrolledOutOfRow(node, current)) continue;
    const auto* host = dynamic_cast<const FocusStopHost*>(node);
    if (!host) {
      out.append({node, -1, windowRect(node)});
      continue;
    }
    // The current host adds no stops of its own here; moving between them is the host's job.
    if (node == current) continue;
    const QPointF origin = windowRect(node).topLeft();
    // A view's stops scroll with its own viewport: judge them there.
    auto* area = qobject_cast<QAbstractScrollArea*>(node);
    QWidget* scroller = area ? area->viewport() : node;
    // Stop rects are in the host's coordinates; subtracting the viewport's position gives them in
    // the viewport's coordinates.
    const QPointF inScroller = area ? -QPointF(area->viewport()->pos()) : QPointF();
    for (const FocusStop& stop : host->shownStops()) {
      if (staysCovered(scroller, stop.rect.translated(inScroller))) continue;
      out.append({node, stop.id, stop.rect.translated(origin)});
    }
  }
  return out;
}

// Two rankings: candidates overlapping the band go by the nearest edge gap, with ties broken by
// the smaller cross offset of centres; the rest go by straight-line edge distance, with ties
// broken by centre distance. Any band candidate beats every other, and the result is -1 when
// nothing lies beyond. Example, moving Down from (0,0,100,20): A at (50,200,40,20) shares the band
// with gap 180, while B at (200,30,40,20) lies outside it at about 100.5, and A still wins.
int closestInDirection(const QRectF& from, const QList<QRectF>& rects, FocusDirection direction) {
  int bestInBand = -1;
  int bestOther = -1;
  double bandGap = 0, bandCross = 0, otherDistance = 0, otherCentres = 0;
  for (int i = 0; i < rects.size(); ++i) {
    const QRectF& c = rects[i];
    if (c.isEmpty() || !liesBeyond(c, from, direction)) continue;
    const QPointF d = c.center() - from.center();
    if (sharesBand(c, from, direction)) {
      const double gap = edgeGap(c, from, direction);
      const double cross = std::abs(isVertical(direction) ? d.x() : d.y());
      if (bestInBand < 0 || gap < bandGap || (gap == bandGap && cross < bandCross)) {
        bestInBand = i;
        bandGap = gap;
        bandCross = cross;
      }
    } else {
      // From the nearest edges, not the centres: a large target just beside the band (a door
      // under a header button) beats a small one far down that happens to be nearer its centre.
      const double cross = isVertical(direction)
                               ? std::max({0.0, c.left() - from.right(), from.left() - c.right()})
                               : std::max({0.0, c.top() - from.bottom(), from.top() - c.bottom()});
      const double distance = std::hypot(edgeGap(c, from, direction), cross);
      const double centres = std::hypot(d.x(), d.y());
      if (bestOther < 0 || distance < otherDistance ||
          (distance == otherDistance && centres < otherCentres)) {
        bestOther = i;
        otherDistance = distance;
        otherCentres = centres;
      }
    }
  }
  return bestInBand >= 0 ? bestInBand : bestOther;
}

QList<QWidget*> readingOrder(QList<QWidget*> nodes) {
  QList<QWidget*> ordered;
  for (const QList<QWidget*>& row : readingRows(std::move(nodes))) ordered.append(row);
  return ordered;
}

// Repeatedly takes the top-most node, gathers every node that overlaps it vertically into a row,
// and sorts that row by left edge, or by right edge descending when the first node lays out right
// to left. Example: with height 20, tops 0 and 5 form one row and a top at 40 starts the next.
QList<QList<QWidget*>> readingRows(QList<QWidget*> nodes,
                                   const std::function<QRectF(const QWidget*)>& rectOf) {
  QList<QList<QWidget*>> ordered;
  if (nodes.isEmpty()) return ordered;
  const auto rect = [&rectOf](const QWidget* w) { return rectOf ? rectOf(w) : windowRect(w); };
  const bool rightToLeft = nodes.first()->layoutDirection() == Qt::RightToLeft;
  while (!nodes.isEmpty()) {
    auto top = std::min_element(nodes.begin(), nodes.end(), [&rect](QWidget* a, QWidget* b) {
      return rect(a).top() < rect(b).top();
    });
    const QRectF band = rect(*top);
    QList<QWidget*> row;
    for (auto it = nodes.begin(); it != nodes.end();) {
      const QRectF c = rect(*it);
      // The top node always joins its own row, so even an empty rect is removed and the loop ends.
      if (*it == *top || (c.top() < band.bottom() && c.bottom() > band.top())) {
        row.append(*it);
        it = nodes.erase(it);
      } else {
        ++it;
      }
    }
    std::stable_sort(row.begin(), row.end(), [rightToLeft, &rect](QWidget* a, QWidget* b) {
      return rightToLeft ? rect(a).right() > rect(b).right() : rect(a).left() < rect(b).left();
    });
    ordered.append(std::move(row));
  }
  return ordered;
}

bool moveInDirection(QWidget* current, FocusDirection direction) {
  if (!current) return false;
  for (QWidget* scope = nearestScope(current); scope; scope = enclosingScope(scope)) {
    const QList<FocusCandidate> candidates = scopeCandidates(current, scope);
    const FocusCandidate* target = closestInScope(current, candidates, direction);
    if (target) {
      giveFocus(*target);
      return true;
    }
    // The search widens only while each scope's edge is ParentScope; a Stop edge ends it with
    // focus unmoved.
    if (directionalEdge(scope) != FocusEdge::ParentScope) break;
  }
  return false;
}

void giveFocus(QWidget* node) {
  if (node) node->setFocus(Qt::OtherFocusReason);
}

void giveFocus(const FocusCandidate& candidate) {
  if (!candidate.node) return;
  if (candidate.stop >= 0)
    if (auto* host = dynamic_cast<FocusStopHost*>(candidate.node))
      host->setCurrentStop(candidate.stop);
  giveFocus(candidate.node);
}

void requestAutofocus(QWidget* widget) {
  // At once, while the widget is being shown: a window that is not active yet then gives focus
  // to this widget when it activates, instead of picking its first tab stop.
  if (!widget || !widget->isVisible()) return;
  // The scope is taken from the parent, so a widget that is itself a scope is compared against the
  // scope enclosing it.
  QWidget* scope = nearestScope(widget->parentWidget() ? widget->parentWidget() : widget);
  // A focus widget that is hidden (the page a route change just left) holds no keys; take over.
  QWidget* focused = widget->window()->focusWidget();
  if (focused && !focused->isVisible()) focused = nullptr;
  // Focus already inside the scope is kept; autofocus takes over only when focus is elsewhere or
  // gone.
  if (focused && scope && (focused == scope || scope->isAncestorOf(focused))) return;
  widget->setFocus(Qt::OtherFocusReason);
}

void setEntryFocus(QWidget* node, bool entry) {
  if (node) node->setProperty(kEntryProperty, entry ? QVariant(true) : QVariant());
}

QWidget* entryFocus(QWidget* page) {
  if (!page) return nullptr;
  // findChildren searches recursively, so an entry deep inside the page counts; the first one in
  // child order that is shown and focusable wins.
  for (QWidget* node : page->findChildren<QWidget*>()) {
    if (node->property(kEntryProperty).toBool() && node->isVisible() && canTakeFocus(node))
      return node;
  }
  return nullptr;
}

QWidget* pageKeysTarget(QWidget* page) {
  if (!page) return nullptr;
  if (QWidget* entry = entryFocus(page)) return entry;
  // Without an entry, the result is the first shown, enabled Tab stop inside the page that follows
  // the page in the focus chain; the walk ends once the chain comes back to the page.
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w)) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
  }
  return nullptr;
}

}  // namespace orvane::focus
