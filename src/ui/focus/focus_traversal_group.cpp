/*
 * A widget that holds one child and owns a directional policy, with a lookup that walks up to the
 * nearest group without crossing a window.
 */
#include "ui/focus/focus_traversal_group.h"

#include "ui/focus/directional_focus.h"
#include "ui/focus/sole_child.h"

namespace orvane {

FocusTraversalGroup::FocusTraversalGroup(std::unique_ptr<DirectionalFocusPolicy> policy,
                                         QWidget* child, QWidget* parent)
    : QWidget(parent) {
  setPolicy(std::move(policy));
  if (child) setChild(child);
  // Creating any group is enough to start the arrow key filter.
  DirectionalFocus::ensureInstalled();
}

FocusTraversalGroup::~FocusTraversalGroup() = default;

void FocusTraversalGroup::setPolicy(std::unique_ptr<DirectionalFocusPolicy> policy) {
  // A null policy is replaced by the base one, so policy() never returns null.
  policy_ = policy ? std::move(policy) : std::make_unique<DirectionalFocusPolicy>();
}

void FocusTraversalGroup::setChild(QWidget* child) { setSoleChild(this, child); }

FocusTraversalGroup* FocusTraversalGroup::of(const QWidget* node) {
  for (QWidget* w = const_cast<QWidget*>(node); w; w = w->parentWidget()) {
    if (auto* group = qobject_cast<FocusTraversalGroup*>(w)) return group;
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace orvane
