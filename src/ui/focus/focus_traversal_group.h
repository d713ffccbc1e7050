#pragma once

#include <QWidget>
#include <memory>

#include "ui/focus/directional_focus_policy.h"

namespace orvane {

// Attaches a directional policy to its subtree: an arrow key that the focused widget leaves
// unhandled asks the policy of the focused widget's nearest group. Without a policy of its own
// the group uses the standard move.
class FocusTraversalGroup : public QWidget {
  Q_OBJECT

 public:
  explicit FocusTraversalGroup(std::unique_ptr<DirectionalFocusPolicy> policy = nullptr,
                               QWidget* child = nullptr, QWidget* parent = nullptr);
  ~FocusTraversalGroup() override;

  DirectionalFocusPolicy* policy() const { return policy_.get(); }
  void setPolicy(std::unique_ptr<DirectionalFocusPolicy> policy);
  void setChild(QWidget* child);

  // The nearest group enclosing `node` (the node itself when it is one), or nullptr.
  static FocusTraversalGroup* of(const QWidget* node);

 private:
  std::unique_ptr<DirectionalFocusPolicy> policy_;
};

}  // namespace orvane
