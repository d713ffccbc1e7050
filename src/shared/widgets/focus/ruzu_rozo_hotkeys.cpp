/*
 * Wraps a single child through setSoleChild; a null child at construction sets none.
 */
#include "shared/widgets/focus/ruzu_rozo_hotkeys.h"

#include "shared/widgets/focus/sole_child.h"

namespace orvane {

RuzuRozoHotkeys::RuzuRozoHotkeys(QWidget* child, QWidget* parent) : QWidget(parent) {
  if (child) setChild(child);
}

void RuzuRozoHotkeys::setChild(QWidget* child) { setSoleChild(this, child); }

}  // namespace orvane
