#pragma once

#include <QWidget>

class QVariantAnimation;

namespace orvane {

// A small indeterminate spinner: an accent arc turning once a second.
class SpinRing : public QWidget {
  Q_OBJECT

 public:
  SpinRing(double size, double stroke, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
  double stroke_;
  double angle_ = 0;
  QVariantAnimation* turn_ = nullptr;
};

}  // namespace orvane
