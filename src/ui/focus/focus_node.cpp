/*
 * Copies a fixed focus mark onto the one attached widget, moving it when another widget attaches
 * and clearing it on detach or destruction.
 */
#include "ui/focus/focus_node.h"

#include "ui/focus/focus_marks.h"

namespace orvane {

FocusNode::FocusNode(QString focusMark, QObject* parent)
    : QObject(parent), focusMark_(std::move(focusMark)) {}

FocusNode::~FocusNode() {
  if (widget_) setFocusMark(widget_, {});
}

bool FocusNode::hasFocus() const { return widget_ && widget_->hasFocus(); }

void FocusNode::requestFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void FocusNode::attach(QWidget* widget) {
  if (widget_ == widget) return;
  if (widget_) detach(widget_);
  widget_ = widget;
  if (widget_) setFocusMark(widget_, focusMark_);
}

void FocusNode::detach(QWidget* widget) {
  // A widget that is no longer attached cannot clear the mark of the widget that replaced it.
  if (!widget || widget_ != widget) return;
  setFocusMark(widget, {});
  widget_ = nullptr;
}

}  // namespace orvane
