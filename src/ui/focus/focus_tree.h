#pragma once

#include <QList>
#include <QRectF>

#include <functional>
#include <QWidget>

#include "ui/focus/focus_direction.h"

namespace orvane {

// What an arrow key does when it finds nothing more in a focus scope.
enum class FocusEdge {
  Stop,         // focus stays
  ParentScope,  // the search goes on in the enclosing scope
};

// The focus tree over Qt widgets. A focus node is a widget whose focus policy is not NoFocus.
// A focus scope is a container marked with setFocusScope (each window is the root scope); scopes
// group the nodes a directional search looks at. A node without Qt::TabFocus in its policy is
// skipped by traversal (it can still be focused by code or click).
namespace focus {

void setFocusScope(QWidget* widget, bool scope = true);
bool isFocusScope(const QWidget* widget);

// The node itself when it is a scope, else its nearest enclosing scope (at worst its window).
QWidget* nearestScope(QWidget* node);
// The next scope outward from `scope`, or nullptr past the root scope.
QWidget* enclosingScope(QWidget* scope);
bool isRootScope(const QWidget* scope);

void setDirectionalEdge(QWidget* scope, FocusEdge edge);
FocusEdge directionalEdge(const QWidget* scope);

// A layer drawn over its whole window that keeps the keyboard while it is shown (a dialog or a
// sheet; a direct child of the window). While the window shows such a layer, only nodes inside the
// top-most one are eligible: no directional move or edge entry reaches the page beneath it.
void setFocusTrap(QWidget* layer);
// The top-most shown trap of `window`, or nullptr.
QWidget* activeTrap(const QWidget* window);

class YieldingCover;

// A layer drawn over the pages that does not hold the keys (a direct child of the window). The
// controls it covers are hidden from the viewer: directional moves and edge entries pass over them
// unless focus arrival can scroll them clear of it (scrollIntoView). A layer that is also a
// YieldingCover (the mini player card) hides nothing from the keys: it moves out of the way of
// the control that takes the focus.
void setFocusCover(QWidget* layer);
// Which place of each shown cover coverRects gives.
enum class CoverPlace {
  now,    // where it lies
  home,   // where it sits unmoved: a cover that gives way at its home
  fixed,  // where it lies, for the covers that never give way only
};
// Where the shown covers of `window` lie, in its coordinates; a cover holding `node` is left out,
// and none hides a node of an open dialog or sheet, which is drawn over them.
QList<QRectF> coverRects(const QWidget* window, const QWidget* node = nullptr,
                         CoverPlace place = CoverPlace::now);
// The sets of cover places focus arrival may scroll a control clear of, in the order it tries
// them: every cover at home, then each cover that gives way at each place aside, the others home.
QList<QList<QRectF>> coverChoices(const QWidget* window, const QWidget* node);
// The shown covers of `window` that give way to the focus on `node`: none while `node` lies in
// an open dialog or sheet, or in the cover itself.
QList<YieldingCover*> yieldingCovers(const QWidget* window, const QWidget* node);
// True when `node` lies on the same layer as `current`: both under the window's covers, or both
// inside one cover. A directional move stays on its layer when the layer has a node that way,
// so a control beyond the mini player card's buttons is not passed over for them.
bool onSameLayer(const QWidget* current, const QWidget* node);

// A container whose descendants may not take focus, or are left out of traversal.
void setDescendantsFocusable(QWidget* widget, bool focusable);
void setDescendantsTraversable(QWidget* widget, bool traversable);

// The node can take focus: a focus policy, enabled, and no ancestor forbids its descendants focus.
bool canTakeFocus(const QWidget* node);
// A scope can take focus when it is enabled and no ancestor forbids focus below it.
bool scopeCanTakeFocus(const QWidget* scope);
// A node a directional move may land on (not a scope, can take focus, not skipped, traversable).
bool isEligible(const QWidget* node);
// Shown to the viewer: visible, and not under a cover that focus arrival cannot scroll it clear
// of. A node holding stops is judged by its stops (candidatesOf).
bool isShown(const QWidget* node);

// True when `node` lies wholly outside the view of a row that scrolls sideways around it (the
// hub's continue strip) that does not also hold `current`: an arrow from outside the row would
// land on a control scrolled off beyond the page's edge. An arrow along the row's own controls
// still reaches it, and focus arrival scrolls it in; a key pressed during a focus scroll ends the
// scrolls around `current` first. Without `current`, every row counts.
bool scrolledOutOfRow(const QWidget* node, const QWidget* current);

// The focus nodes below `scope` in traversal order: depth first, a node's descendants before the
// node, siblings in the order they joined their parent. Hidden subtrees and other windows are
// left out; empty when the scope cannot take focus.
QList<QWidget*> traversalDescendants(QWidget* scope);

// The widget's rectangle in its window's coordinates.
QRectF windowRect(const QWidget* widget);

// Where a directional move starts from: the node's rectangle, or the current stop's when the node
// holds stops of its own (FocusStopHost), in window coordinates.
QRectF focusRect(const QWidget* node);

// A place a directional move may land on: a node, or one stop of a node that holds stops.
struct FocusCandidate {
  QWidget* node = nullptr;
  int stop = -1;  // -1: the node itself
  QRectF rect;    // in window coordinates
};

// The nodes as candidates in the same order; a node holding stops stands for its shown stops,
// less those under a cover. The stops of `current` itself are left out: a node moves between its
// own stops by itself. Nodes scrolled out of a row that `current` is not in are left out.
QList<FocusCandidate> candidatesOf(const QList<QWidget*>& nodes, const QWidget* current);

// The standard move's pick among rectangles for a move from `from`: those wholly beyond it in
// the direction, the nearest edge among those in its row or column first (the nearer centre
// across breaks a tie), else the nearest by the gap between their edges (the nearer centre
// breaks a tie). Empty rectangles never win. Index, or -1.
int closestInDirection(const QRectF& from, const QList<QRectF>& rects, FocusDirection direction);

// Rows from top to bottom, within a row in the reading direction of the first node.
QList<QWidget*> readingOrder(QList<QWidget*> nodes);
// The same rows apart: a row holds the top-most node left and every node beside it, measured by
// `rectOf` (by default where each node is in its window).
QList<QList<QWidget*>> readingRows(QList<QWidget*> nodes,
                                   const std::function<QRectF(const QWidget*)>& rectOf = {});

// The standard directional move: the closest eligible node lying wholly in the direction inside
// the current node's scope, a cover's controls only where no other node lies that way; a scope
// whose edge is ParentScope hands the search to its enclosing scope. Returns true when focus
// moved.
bool moveInDirection(QWidget* current, FocusDirection direction);

// Gives focus to `node` as a directional move does.
void giveFocus(QWidget* node);
// Gives focus to a candidate, first making its stop current.
void giveFocus(const FocusCandidate& candidate);

// Called when `widget` is first shown: it takes focus unless something inside its scope already
// holds it.
void requestAutofocus(QWidget* widget);

// Marks `node` as the control its page takes the keys on when nothing of the page holds them
// (a tile or field made with autofocus marks itself).
void setEntryFocus(QWidget* node, bool entry = true);
// The first shown, enabled node below `page` marked as its entry, or nullptr.
QWidget* entryFocus(QWidget* page);
// Where `page` takes the keys when nothing of it holds them: its entry, else its first shown
// tab stop, as Tab would pick; nullptr when it has neither.
QWidget* pageKeysTarget(QWidget* page);

}  // namespace focus
}  // namespace orvane
