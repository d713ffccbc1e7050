#pragma once

#include <QString>
#include <QWidget>
#include <utility>

#include "ui/focus/directional_focus_policy.h"

namespace orvane {

// Policy of the traversal group holding one card and the button on one of its corners: the two
// arrows toward that corner move from the card to the button, the two others from the button back
// to the card; every other move is the enclosing group's policy, else the standard move.
class CornerButtonFocusPolicy : public DirectionalFocusPolicy {
 public:
  CornerButtonFocusPolicy(QString cardMark, QString buttonMark, Qt::Corner corner);
  bool inDirection(QWidget* current, FocusDirection direction) override;

 private:
  // The group this policy serves around `current`, or nullptr.
  QWidget* groupOf(QWidget* current) const;
  // The shown nodes marked as card and as button inside that group.
  std::pair<QWidget*, QWidget*> cardAndButton(QWidget* group) const;
  bool towardButton(FocusDirection direction) const;

  QString cardMark_;
  QString buttonMark_;
  Qt::Corner corner_;
};

}  // namespace orvane
