#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace orvane {

// A widget that repaints on the one shared clock of all waits (every kFrameMs) while it is
// visible. A frame of any widget makes the toolkit put the whole window on screen again (and,
// once the window holds the player's OpenGL picture, compose all of it), however small the part
// that changed: waits shown together move in one frame, and a wait that may last minutes (a
// sign-in, a catalogue load, a buffering stream) costs eight frames a second, not sixty.
class ClockedWidget : public QWidget {
  Q_OBJECT
 public:
  ~ClockedWidget() override;

  bool isTurning() const { return turning_; }

  static constexpr int kFrameMs = 125;

 protected:
  explicit ClockedWidget(QWidget* parent);
  // Time since the widget was made: where its motion stands.
  qint64 elapsedMs() const { return clock_.elapsed(); }
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setTurning(bool turning);

  QElapsedTimer clock_;
  bool turning_ = false;
};

// A small circular progress indicator: a faint ring with an arc that turns while the spinner
// is visible. It takes no input.
class BusySpinner : public ClockedWidget {
  Q_OBJECT
 public:
  BusySpinner(double size, const QColor& color, double stroke = 2.4, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);

  static constexpr int kTurnMs = 1000;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  double stroke_;
};

// A thin bar with a lit stretch that sweeps along it while the bar is visible: a wait of
// unknown length.
class BusyBar : public ClockedWidget {
  Q_OBJECT
 public:
  explicit BusyBar(QWidget* parent = nullptr);

  static constexpr int kSweepMs = 1500;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvane
