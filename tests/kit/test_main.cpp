#include <QApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>

#include "core/utils/spread_work.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Fixtures under tests/ are found through this.
  if (qEnvironmentVariableIsEmpty("ORVANE_TEST_SOURCE_DIR"))
    qputenv("ORVANE_TEST_SOURCE_DIR", ORVANE_SOURCE_ROOT);
  // Tests never reach the maker's real site: unless a test says otherwise, its backend and health
  // probe point at a loopback port where nothing listens.
  if (qEnvironmentVariableIsEmpty("ORVANE_BACKEND_ORIGIN"))
    qputenv("ORVANE_BACKEND_ORIGIN", "http://127.0.0.1:9");
  if (qEnvironmentVariableIsEmpty("ORVANE_HEALTH_HOST"))
    qputenv("ORVANE_HEALTH_HOST", "http://127.0.0.1:9");
  // Nor the public speed-test service.
  if (qEnvironmentVariableIsEmpty("ORVANE_SPEED_TEST_ORIGIN"))
    qputenv("ORVANE_SPEED_TEST_ORIGIN", "http://127.0.0.1:9");
  // Tests never touch the real configuration or data folders.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // As the app's event loop does when it ends: what was posted runs, and objects whose deletion
  // was deferred go, so that work a test left behind frees what it holds.
  for (int round = 0; round < 3; ++round) {
    // Work a test left on the worker threads ends while everything it may reach still exists.
    orvane::waitForWorkers();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return result;
}
