#include "ui/focus/form_rows_focus_policy.h"

#include <QScrollArea>

#include <algorithm>
#include <map>

#include "ui/focus/focus_tree.h"

namespace orvane {

namespace {

// The outermost scroll area around `node`, or nullptr.
QScrollArea* scrollAreaOf(const QWidget* node) {
  QScrollArea* found = nullptr;
  for (QWidget* p = node->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget()) found = area;
  return found;
}

// The form's rows in reading order. Inside a scroll area a control counts by its place in the
// scrolled content, so the order never depends on how far the form is scrolled or on a button
// pinned over the area's lower part: the area's rows come whole, after what lies above the
// area and before what is pinned below its top.
QList<QList<QWidget*>> formRows(const QList<QWidget*>& members) {
  std::map<qreal, QList<QWidget*>> sections;  // by where each section starts in the window
  std::map<qreal, QScrollArea*> areas;
  for (QWidget* node : members) {
    QScrollArea* area = scrollAreaOf(node);
    const qreal top = focus::windowRect(area ? static_cast<QWidget*>(area) : node).top();
    sections[top].append(node);
    if (area) areas[top] = area;
  }
  QList<QList<QWidget*>> rows;
  for (const auto& [top, nodes] : sections) {
    QScrollArea* area = areas.count(top) ? areas.at(top) : nullptr;
    const auto inContent = [area](const QWidget* w) {
      return QRectF(QPointF(w->mapTo(area->widget(), QPoint(0, 0))), QSizeF(w->size()));
    };
    rows.append(area ? focus::readingRows(nodes, inContent) : focus::readingRows(nodes));
  }
  return rows;
}

}  // namespace

bool FormRowsFocusPolicy::inDirection(QWidget* current, FocusDirection direction) {
  if (!current || (direction != FocusDirection::Up && direction != FocusDirection::Down))
    return VerticalListFocusPolicy::inDirection(current, direction);
  const QList<QList<QWidget*>> rows = formRows(groupMembers(current));
  for (qsizetype at = 0; at < rows.size(); ++at) {
    if (!rows[at].contains(current)) continue;
    const qsizetype target = at + (direction == FocusDirection::Down ? 1 : -1);
    if (target < 0 || target >= rows.size()) return false;
    focus::giveFocus(rows[target].first());
    return true;
  }
  return VerticalListFocusPolicy::inDirection(current, direction);
}

}  // namespace orvane
