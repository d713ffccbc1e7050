#pragma once

#include <QWidget>

namespace orvane {

// The outermost wrapper of the app content; it shows its child unchanged.
class RuzuRozoHotkeys : public QWidget {
  Q_OBJECT

 public:
  explicit RuzuRozoHotkeys(QWidget* child = nullptr, QWidget* parent = nullptr);
  void setChild(QWidget* child);
};

}  // namespace orvane
