#pragma once

#include <QObject>

namespace orvane {

// The one start-up progress (0.08 to 1.0, forward only) and the flag of the preparing cover.
// UI thread only; observers hear of real changes only.
class BootProgress : public QObject {
  Q_OBJECT
 public:
  static constexpr double kInitial = 0.08;

  static BootProgress& instance();

  static double progress() { return instance().progress_; }
  static bool cover() { return instance().cover_; }

  // Moves the progress forward; steps back and steps under 0.002 are ignored.
  static void set(double x);
  // Shows the cover; a progress of 0.99 or more first goes back to 0.48.
  static void show();
  static void hide();

  // Back to the process-start values (tests).
  static void reset();

 Q_SIGNALS:
  void progressChanged(double progress);
  void coverChanged(bool cover);

 private:
  BootProgress() = default;
  void setProgress(double v);
  void setCover(bool v);

  double progress_ = kInitial;
  bool cover_ = true;
};

}  // namespace orvane
