#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/utils/l10n.h"
#include "data/settings/network_speed_test.h"
#include "features/settings/speed_gauge.h"
#include "features/settings/speed_test_card.h"
#include "run_to_end.h"
#include "stretch_meter.h"

using namespace orvane;
using orvane::bench::runToEnd;
using orvane::bench::StretchMeter;

namespace {

// A speed-test service on 127.0.0.1 in its own thread, as a remote one works beside the app. It
// moves bodies at a steady `rate` (Mbps, shared by the transfers in flight), as a link of that
// capacity would, and counts the body bytes of download chunks it handed to the system and of
// uploads it read: the bytes that actually moved. Unpaced loopback is CPU-bound on a shared
// machine, and its stalls are what the score is built to look past, so it has no true figure.
class SpeedServer : public QObject {
 public:
  explicit SpeedServer(double rateMbps) : bytesPerMs_(rateMbps * 1000 / 8) {
    moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(this, [this] { listen(); }, Qt::BlockingQueuedConnection);
  }
  ~SpeedServer() override {
    QMetaObject::invokeMethod(
        this,
        [this] {
          pace_.reset();
          server_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  qint64 downBytes() const { return down_.load(); }
  qint64 upBytes() const { return up_.load(); }

 private:
  struct Connection {
    QByteArray head;
    bool headDone = false;
    bool upload = false;
    bool chunk = false;      // a measured download chunk (not a probe or the warm-up)
    qint64 headerLeft = 0;   // response head bytes still to leave
    qint64 bodyToWrite = 0;  // download body bytes not yet queued
    qint64 bodyToRead = 0;   // upload body bytes not yet read
  };

  static const QByteArray& zeros() {
    static const QByteArray block(256 * 1024, '\0');
    return block;
  }

  void listen() {
    server_ = std::make_unique<QTcpServer>();
    server_->listen(QHostAddress::LocalHost, 0);
    port_ = server_->serverPort();
    connect(server_.get(), &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Bodies wait in the system's buffers, not ours, until the pace lets them in.
        socket->setReadBufferSize(64 * 1024);
        connections_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket](qint64 n) { onWritten(socket, n); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
          connections_.remove(socket);
          socket->deleteLater();
        });
      }
    });
    pace_ = std::make_unique<QTimer>();
    pace_->setTimerType(Qt::PreciseTimer);
    pace_->setInterval(2);
    connect(pace_.get(), &QTimer::timeout, this, [this] { pace(); });
    paceClock_.start();
    pace_->start();
  }

  void onRead(QTcpSocket* socket) {
    Connection& c = connections_[socket];
    if (c.headDone) return;  // bodies are read by the pace
    c.head += socket->readAll();
    const qsizetype end = c.head.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = c.head.left(end);
    const qint64 early = c.head.size() - (end + 4);  // body bytes that came with the head
    c.headDone = true;
    const QByteArray target = head.split(' ').value(1);
    c.upload = target.startsWith("/__up");
    if (c.upload) {
      for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
          c.bodyToRead = line.mid(15).trimmed().toLongLong();
      }
      take(socket, c, early);
    } else {
      const qint64 bytes = target.mid(target.indexOf("bytes=") + 6).toLongLong();
      c.chunk = bytes == NetworkSpeedTest::kDownloadChunkBytes;
      const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Length: " + QByteArray::number(bytes) +
                                "\r\nConnection: close\r\n\r\n";
      c.headerLeft = answer.size();
      c.bodyToWrite = bytes;
      socket->write(answer);
      if (bytes == 0) socket->disconnectFromHost();
    }
  }

  // Counts `n` upload body bytes read; answers when the body is complete.
  void take(QTcpSocket* socket, Connection& c, qint64 n) {
    n = std::min(n, c.bodyToRead);
    c.bodyToRead -= n;
    up_ += n;
    if (c.bodyToRead == 0) {
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
      socket->disconnectFromHost();
    }
  }

  // Lets the bytes of the time since the last turn through, shared by the bodies in flight. A
  // late turn carries at most 50 ms of budget, so a stall does not become a burst.
  void pace() {
    const qint64 nowNs = paceClock_.nsecsElapsed();
    budget_ = std::min(budget_ + bytesPerMs_ * double(nowNs - lastNs_) / 1e6, bytesPerMs_ * 50);
    lastNs_ = nowNs;
    QList<QTcpSocket*> busy;
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      const Connection& c = *it;
      if (c.headDone && ((c.upload && c.bodyToRead > 0) || (!c.upload && c.bodyToWrite > 0)))
        busy.append(it.key());
    }
    if (busy.isEmpty()) {
      budget_ = 0;  // an idle link saves nothing up
      return;
    }
    const qint64 share = qint64(budget_ / double(busy.size()));
    for (QTcpSocket* socket : busy) {
      Connection& c = connections_[socket];
      qint64 moved = 0;
      if (c.upload) {
        const qint64 n = std::min({share, socket->bytesAvailable(), c.bodyToRead});
        if (n > 0) moved = socket->skip(n);
        take(socket, c, moved);
      } else {
        // The socket's own queue stays short: bytes leave at the pace, not in one go.
        if (socket->bytesToWrite() > share) continue;
        moved = std::min<qint64>({share, c.bodyToWrite, zeros().size()});
        socket->write(zeros().constData(), moved);
        c.bodyToWrite -= moved;
        if (c.bodyToWrite == 0) socket->disconnectFromHost();
      }
      budget_ -= double(moved);
    }
  }

  void onWritten(QTcpSocket* socket, qint64 n) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    Connection& c = *it;
    const qint64 head = std::min(n, c.headerLeft);
    c.headerLeft -= head;
    if (c.chunk) down_ += n - head;
  }

  const double bytesPerMs_;
  QHash<QTcpSocket*, Connection> connections_;
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<QTimer> pace_;
  QElapsedTimer paceClock_;
  qint64 lastNs_ = 0;
  double budget_ = 0;
  quint16 port_ = 0;
  QThread thread_;
  std::atomic<qint64> down_{0};
  std::atomic<qint64> up_{0};
};

double mbps(qint64 bytes, qint64 nanoseconds) { return double(bytes) * 8 * 1000 / nanoseconds; }

// The figures of a full test against what the service saw move in each phase. The phase bounds
// are the test's own: from the phase callback to the progress mark that ends the phase.
void BM_SpeedTestAgainstBytesMoved(benchmark::State& state) {
  SpeedServer server(double(state.range(0)));
  NetworkSpeedTest tester(SpeedTestConfig{server.base()});
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    qint64 downFrom = 0, downTo = 0, upFrom = 0, upTo = 0;
    qint64 downStart = 0, downEnd = 0, upStart = 0, upEnd = 0;
    const NetworkSpeedTest::PhaseCallback onPhase = [&](SpeedTestPhase phase) {
      if (phase == SpeedTestPhase::download) {
        downFrom = server.downBytes();
        downStart = clock.nsecsElapsed();
      } else if (phase == SpeedTestPhase::upload) {
        upFrom = server.upBytes();
        upStart = clock.nsecsElapsed();
      }
    };
    const NetworkSpeedTest::ProgressCallback onProgress = [&](double p) {
      if (p == 0.52) {
        downTo = server.downBytes();
        downEnd = clock.nsecsElapsed();
      } else if (p == 1.0) {
        upTo = server.upBytes();
        upEnd = clock.nsecsElapsed();
      }
    };
    const NetworkSpeedResult result =
        runToEnd(tester.run(std::make_shared<HttpCancelToken>(), {}, onPhase, onProgress));
    const double actualDown = mbps(downTo - downFrom, downEnd - downStart);
    const double actualUp = mbps(upTo - upFrom, upEnd - upStart);
    state.counters["down_Mbps"] = result.downloadMbps;
    state.counters["down_moved_Mbps"] = actualDown;
    state.counters["down_ratio"] = result.downloadMbps / actualDown;
    state.counters["up_Mbps"] = result.uploadMbps;
    state.counters["up_moved_Mbps"] = actualUp;
    state.counters["up_ratio"] = result.uploadMbps / actualUp;
    if (std::abs(result.downloadMbps / actualDown - 1) > 0.05 ||
        std::abs(result.uploadMbps / actualUp - 1) > 0.05) {
      std::fprintf(stderr, "down %.1f of %.1f Mbps moved, up %.1f of %.1f\n", result.downloadMbps,
                   actualDown, result.uploadMbps, actualUp);
      state.SkipWithError("measured figure more than 5 % off the bytes moved");
    }
  }
}
BENCHMARK(BM_SpeedTestAgainstBytesMoved)
    ->Arg(40)
    ->Arg(400)
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A whole test on the card, shown, against the loopback service: the gauge animates while the
// transfers, progress and figures share the UI thread with it.
void BM_SpeedCardUiStretchDuringTest(benchmark::State& state) {
  SpeedServer server(double(state.range(0)));
  auto tester = std::make_shared<NetworkSpeedTest>(SpeedTestConfig{server.base()});
  for (auto _ : state) {
    SpeedTestCard card(L10n{}, tester);
    card.resize(900, 720);
    card.show();
    // The first paint (fonts, glyphs, the dial's caches) is start-up, not animation.
    card.repaint();
    QCoreApplication::processEvents();
    // Measured from the needle's first move (the first reading) to the end of the run.
    StretchMeter meter;
    int frames = 0;
    QObject::connect(card.gauge(), &SpeedGauge::needleMoved, &card, [&] {
      if (frames++ == 0) meter.start();
    });
    QElapsedTimer startClock;
    startClock.start();
    card.start();
    const double startMs = double(startClock.nsecsElapsed()) / 1e6;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!card.isRunning()) loop.quit();
    });
    poll.start(50);
    loop.exec();
    meter.stop();
    state.counters["ui_stretch_wall_ms"] = meter.longestWallMs();
    state.counters["ui_stretch_cpu_ms"] = meter.longestCpuMs();
    state.counters["needle_frames"] = frames;
    state.counters["start_call_ms"] = startMs;
    state.counters["down_Mbps"] = card.result() ? card.result()->downloadMbps : 0;
    if (meter.longestCpuMs() >= 16) {
      std::fprintf(stderr, "longest stretch %.1f ms CPU, %.1f ms wall\n", meter.longestCpuMs(),
                   meter.longestWallMs());
      state.SkipWithError("UI thread held for a frame or longer");
    }
  }
}
BENCHMARK(BM_SpeedCardUiStretchDuringTest)
    ->Arg(400)
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The gauge alone, fed a new reading every 60 ms for 2 s: the cost of one eased frame.
void BM_SpeedGaugeFrames(benchmark::State& state) {
  for (auto _ : state) {
    SpeedGauge gauge;
    gauge.show();
    gauge.setActive(true);
    gauge.startTicker();
    StretchMeter meter;
    meter.start();
    QElapsedTimer paintClock;
    int readings = 0;
    QTimer feed;
    feed.setInterval(60);
    QObject::connect(&feed, &QTimer::timeout, &gauge, [&] {
      gauge.setTarget(readings % 2 ? 40 + readings : 900 - readings);
      ++readings;
    });
    feed.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    meter.stop();
    // A frame's paint, timed alone.
    paintClock.start();
    for (int i = 0; i < 50; ++i) gauge.repaint();
    state.counters["paint_ms"] = double(paintClock.nsecsElapsed()) / 1e6 / 50;
    state.counters["ui_stretch_wall_ms"] = meter.longestWallMs();
    state.counters["ui_stretch_cpu_ms"] = meter.longestCpuMs();
  }
}
BENCHMARK(BM_SpeedGaugeFrames)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
