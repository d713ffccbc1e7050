/*
 * Wraps one child widget, given at construction or later, through setSoleChild.
 */
#include "core/utils/ruzu_rozo_hotkeys.h"

#include "core/utils/sole_child.h"

namespace orvane {

RuzuRozoHotkeys::RuzuRozoHotkeys(QWidget* child, QWidget* parent) : QWidget(parent) {
  if (child) setChild(child);
}

void RuzuRozoHotkeys::setChild(QWidget* child) { setSoleChild(this, child); }

}  // namespace orvane
