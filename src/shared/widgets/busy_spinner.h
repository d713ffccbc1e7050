#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace orvane {

// A small circular progress indicator: a faint ring with an arc that turns while the spinner
// is visible. It takes no input.
class BusySpinner : public QWidget {
  Q_OBJECT
 public:
  BusySpinner(double size, const QColor& color, double stroke = 2.4, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool isTurning() const { return frame_.isActive(); }

  static constexpr int kTurnMs = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double stroke_;
  QElapsedTimer clock_;
  QTimer frame_;
};

}  // namespace orvane
