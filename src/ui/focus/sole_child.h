#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

// Makes `child` the only content of `host`, filling it edge to edge. Wrappers that add behaviour
// around one child use it so they never change the layout of what they wrap.
inline void setSoleChild(QWidget* host, QWidget* child) {
  auto* layout = qobject_cast<QVBoxLayout*>(host->layout());
  if (!layout) {
    layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget(); old && old != child) old->deleteLater();
    delete item;
  }
  if (child) layout->addWidget(child);
}

}  // namespace orvane
