/*
 * Stores focus marks as a dynamic widget property and uses the mini-player prefix to find and
 * enter the mini player's controls within the current window.
 */
#include "ui/focus/focus_marks.h"

#include <QApplication>
#include <QVariant>

#include "ui/focus/focus_tree.h"

namespace orvane {
namespace {
constexpr const char* kMarkProperty = "focusMark";
}

QString focusMark(const QWidget* widget) {
  return widget ? widget->property(kMarkProperty).toString() : QString();
}

void setFocusMark(QWidget* widget, const QString& mark) {
  if (!widget) return;
  // An invalid QVariant removes the dynamic property instead of storing an empty string.
  widget->setProperty(kMarkProperty, mark.isEmpty() ? QVariant() : QVariant(mark));
}

bool isMiniPlayerFocus(const QWidget* node) {
  return focusMark(node).startsWith(QLatin1String(kFocusMarkMiniPrefix));
}

QWidget* firstMiniPlayerFocus(QWidget* exclude, QWidget* within) {
  // exclude also serves as the anchor, so a move from a page searches that page's window; without
  // either, the active window is searched.
  QWidget* anchor = exclude ? exclude : within;
  QWidget* root = anchor ? anchor->window() : QApplication::activeWindow();
  if (!root) return nullptr;
  for (QWidget* node : focus::traversalDescendants(root)) {
    if (node != exclude && isMiniPlayerFocus(node) && focus::isEligible(node)) return node;
  }
  return nullptr;
}

bool moveRightIntoMiniPlayer(QWidget* current, FocusDirection direction) {
  if (direction != FocusDirection::Right || isMiniPlayerFocus(current)) return false;
  QWidget* mini = firstMiniPlayerFocus(current);
  if (!mini) return false;
  focus::giveFocus(mini);
  return true;
}

}  // namespace orvane
