#include "runner/runner_window.h"

#include "app/app_entry.h"

namespace orvane {

RunnerWindow::RunnerWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Orvane"));
  resize(1440, 900);
}

}  // namespace orvane
