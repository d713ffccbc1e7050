/*
 * Holds the single start-up progress and cover flag. set turns requests into forward moves only,
 * while show, hide and reset write through the private setters, which emit only on a real change.
 */
#include "core/utils/boot_progress.h"

#include <cmath>

#include "core/utils/text_rules.h"

namespace orvane {

BootProgress& BootProgress::instance() {
  static BootProgress* const progress = new BootProgress();
  return *progress;
}

void BootProgress::set(double x) {
  BootProgress& self = instance();
  const double v = safeClamp(x, kInitial, 1.0);
  // A fall of 0.0001 or less passes this check and is then dropped as a step under 0.002.
  if (v + 0.0001 < self.progress_) return;
  if (std::abs(v - self.progress_) < 0.002) return;
  self.setProgress(v);
}

void BootProgress::show() {
  BootProgress& self = instance();
  if (self.progress_ >= 0.99) self.setProgress(0.48);
  self.setCover(true);
}

void BootProgress::hide() { instance().setCover(false); }

void BootProgress::reset() {
  BootProgress& self = instance();
  self.setProgress(kInitial);
  self.setCover(true);
}

void BootProgress::setProgress(double v) {
  if (v == progress_) return;
  progress_ = v;
  Q_EMIT progressChanged(v);
}

void BootProgress::setCover(bool v) {
  if (v == cover_) return;
  cover_ = v;
  Q_EMIT coverChanged(v);
}

}  // namespace orvane
