#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace orvane {

// A small circular progress indicator: a faint ring with an arc that turns while the spinner
// is visible. It takes no input.
//
// Every spinner moves on one shared clock of kFrameMs: a frame of any widget makes the toolkit
// compose the whole window again (through OpenGL, which the window uses for the player's
// picture), however small the part that changed, so spinners shown together move in one frame,
// and a wait that may last minutes (a sign-in, a catalogue load, a buffering stream) costs eight
// frames a second, not sixty. Without a graphics driver each such frame costs about as much CPU
// as painting the whole window.
class BusySpinner : public QWidget {
  Q_OBJECT
 public:
  BusySpinner(double size, const QColor& color, double stroke = 2.4, QWidget* parent = nullptr);
  ~BusySpinner() override;

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  bool isTurning() const { return turning_; }

  static constexpr int kTurnMs = 1000;
  static constexpr int kFrameMs = 125;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double stroke_;
  void setTurning(bool turning);

  QElapsedTimer clock_;
  bool turning_ = false;
};

// A thin bar with a lit stretch that sweeps along it while the bar is visible: a wait of
// unknown length. It moves on the spinners' clock, so with a spinner it costs no frame of its own.
class BusyBar : public QWidget {
  Q_OBJECT
 public:
  explicit BusyBar(QWidget* parent = nullptr);
  ~BusyBar() override;

  bool isTurning() const { return turning_; }

  static constexpr int kSweepMs = 1500;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QElapsedTimer clock_;
  bool turning_ = false;
};

}  // namespace orvane
