#include <QApplication>

#include "app/app_entry.h"
#include "core/utils/log.h"
#include "core/utils/spread_work.h"
#include "runner/runner_window.h"

int main(int argc, char** argv) {
  // Qt's own first lines too carry their time.
  orvane::installLogFormat();
  // The player draws its pictures with OpenGL where the application has it: the global share
  // context this makes is the sign of it and gives the player's context its format.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvane"));
  QApplication::setOrganizationName(QStringLiteral("Orvane"));
  orvane::loadPackagedFonts();

  QStringList arguments = QApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();

  orvane::RunnerWindow window;
  orvane::startApp(&window, arguments);
  window.show();
  const int code = QApplication::exec();
  // Background jobs end while the window and the application they may reach still exist.
  orvane::waitForWorkers();
  return code;
}
