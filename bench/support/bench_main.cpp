#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include "bare_mpv_process.h"
#include "event_clock.h"

namespace {

// Times each outermost event delivery of the UI thread for the benchmark's running EventClock, if
// any.
class BenchApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    auto* clock = orvane::bench::EventClock::current();
    // Other threads deliver their own events through here too: only the UI thread's are timed.
    if (!clock || depth_ > 0 || QThread::currentThread() != thread())
      return QApplication::notify(receiver, event);
    // Receiver and event may be gone afterwards: their names are taken first.
    const QEvent::Type type = event->type();
    const char* receiverClass = receiver ? receiver->metaObject()->className() : "?";
    ++depth_;
    const qint64 cpu = orvane::bench::EventClock::threadCpuNs();
    QElapsedTimer timer;
    timer.start();
    const bool result = QApplication::notify(receiver, event);
    const qint64 ns = timer.nsecsElapsed();
    --depth_;
    if (orvane::bench::EventClock::current() == clock)
      clock->record(ns, orvane::bench::EventClock::threadCpuNs() - cpu, type, receiverClass);
    return result;
  }

 private:
  int depth_ = 0;
};

}  // namespace

// Benchmarks get an offscreen application so event loops, timers and workers behave as in the app.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program does: the player draws with OpenGL where the application has it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  BenchApplication app(argc, argv);
  // Started again by a window benchmark to show bare libmpv in a process of its own.
  if (argc > 1 && qstrcmp(argv[1], orvane::bench::kBareMpvFlag) == 0)
    return orvane::bench::runBareMpvChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
