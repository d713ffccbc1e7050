#include "runner/runner_window.h"

#include <QScreen>

#include "app/app_entry.h"

namespace orvane {

QSize initialWindowSize(const QSize& available) {
  const QSize preferred(1440, 900);
  // A window taller or wider than the desktop hides its edges (and the screens' headers) offscreen.
  if (!available.isValid() || available.isEmpty()) return preferred;
  return preferred.boundedTo(available);
}

RunnerWindow::RunnerWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Orvane"));
  const QScreen* s = screen();
  resize(initialWindowSize(s ? s->availableGeometry().size() : QSize()));
}

}  // namespace orvane
