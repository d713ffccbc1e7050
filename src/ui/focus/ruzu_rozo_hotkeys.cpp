/*
 * The constructor passes any non-null child to setChild, which hands it to setSoleChild.
 */
#include "ui/focus/ruzu_rozo_hotkeys.h"

#include "ui/focus/sole_child.h"

namespace orvane {

RuzuRozoHotkeys::RuzuRozoHotkeys(QWidget* child, QWidget* parent) : QWidget(parent) {
  if (child) setChild(child);
}

void RuzuRozoHotkeys::setChild(QWidget* child) { setSoleChild(this, child); }

}  // namespace orvane
