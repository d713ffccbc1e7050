/*
 * Tests ScreenKeepAwake against FakeScreenSaver served on a dbus-daemon that the fixture starts
 * itself. SetUp reads the daemon's address from its first line of output and registers the fake
 * under ScreenKeepAwake's path and service name on one connection, while client() opens a second
 * named connection for the code under test. The fake records each call and hands out cookies from
 * 42 upwards, so the tests can check that one hold sends one Inhibit and one release gives back
 * that same cookie.
 */
#include "player/screen_keep_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <gtest/gtest.h>

#include "run_task.h"

using namespace orvane;
using testkit::runTask;
using testkit::spinUntil;

namespace {

// Stands in for the desktop's screen saver on a private bus.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QStringList calls;
  // The first cookie handed out is 42, because Inhibit returns ++next.
  uint next = 41;

 public Q_SLOTS:
  uint Inhibit(const QString& application, const QString& reason) {
    calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
    return ++next;
  }
  void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// A session bus of the test's own, on a local socket.
class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // With --print-address the daemon writes its bus address as a line, which is read once the
    // daemon is up.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    ASSERT_TRUE(daemon.waitForReadyRead(5000));
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    service = QDBusConnection::connectToBus(address, QStringLiteral("screen-saver"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QString::fromLatin1(ScreenKeepAwake::kPath), &saver,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(ScreenKeepAwake::kService)));
  }
  // Both named connections are dropped before the daemon is killed.
  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    daemon.kill();
    daemon.waitForFinished(5000);
  }
  QDBusConnection client() {
    return QDBusConnection::connectToBus(address, QStringLiteral("client"));
  }

  QProcess daemon;
  QString address;
  QDBusConnection service{QStringLiteral("unset")};
  FakeScreenSaver saver;
};

TEST_F(PrivateBus, HoldsOneRequestAndGivesItBack) {
  ScreenKeepAwake keepAwake(client());
  // Repeated holds and releases send only one Inhibit and one UnInhibit.
  runTask(keepAwake.hold());
  runTask(keepAwake.hold());  // already held: no second request
  EXPECT_TRUE(keepAwake.held());
  runTask(keepAwake.release());
  runTask(keepAwake.release());
  EXPECT_FALSE(keepAwake.held());
  // The calls arrive over the bus after the tasks return, so the test spins until both are
  // recorded.
  ASSERT_TRUE(spinUntil([&] { return saver.calls.size() == 2; }));
  EXPECT_EQ(saver.calls, QStringList({"Inhibit Orvane Playing video", "UnInhibit 42"}));
}

TEST_F(PrivateBus, AReleaseWhileTheRequestTravelsGivesItBackOnArrival) {
  ScreenKeepAwake keepAwake(client());
  // The release runs while the Inhibit reply is still on its way; once the reply arrives, cookie
  // 42 is given back and nothing stays held.
  QCoro::Task<void> holding = keepAwake.hold();
  runTask(keepAwake.release());
  runTask(std::move(holding));
  EXPECT_FALSE(keepAwake.held());
  ASSERT_TRUE(spinUntil([&] { return saver.calls.size() == 2; }));
  EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 42"));
}

TEST(ScreenKeepAwakeWithoutBus, DoesNothingQuietly) {
  // A connection that was never opened: hold and release return without throwing, and nothing is
  // held.
  ScreenKeepAwake keepAwake(QDBusConnection(QStringLiteral("no-such-bus")));
  EXPECT_NO_THROW(runTask(keepAwake.hold()));
  EXPECT_FALSE(keepAwake.held());
  EXPECT_NO_THROW(runTask(keepAwake.release()));
}

}  // namespace

#include "screen_keep_awake_test.moc"
