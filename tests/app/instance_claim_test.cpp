#include "app/instance_claim.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "core/utils/l10n.h"
#include "file_tree.h"
#include "run_task.h"
#include "temp_dir.h"

using namespace orvane;
using namespace orvane::testkit;
using namespace std::chrono_literals;

namespace {

QString packagedText(const char* language, const char* key) {
  const I18nMaps tables = runTask(loadI18nMaps());
  return L10n::forLanguage(tables, QString::fromLatin1(language)).t(QString::fromLatin1(key));
}

// The app's program run as a viewer starts it, in a home of the test's own: offscreen, with its
// backend on a loopback port where nothing answers. Run by root, the program can be run as
// another user, for whom a folder's or a file's mode counts.
class InstanceClaimTest : public TempDirTest {
 protected:
  static constexpr uid_t kOtherUser = 65534;

  void SetUp() override {
    QDir().mkpath(runtime());
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The test calls the runs where they listen: its runtime folder is theirs.
    runtimeWas_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
  }

  void TearDown() override {
    for (auto& run : runs_) {
      if (run->state() != QProcess::NotRunning) {
        run->kill();
        run->waitForFinished();
      }
    }
    if (runtimeWas_.isNull()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      qputenv("XDG_RUNTIME_DIR", runtimeWas_);
    }
  }

  QString runtime() const { return tempPath(QStringLiteral("runtime")); }
  QString home() const { return tempPath(QStringLiteral("home")); }
  QString dataFolder() const { return home() + QStringLiteral("/.local/share/Orvane/Orvane"); }
  QString configFolder() const { return home() + QStringLiteral("/.config/Orvane/Orvane"); }
  QStringList folders() const { return {dataFolder(), configFolder()}; }

  // The runs go on as another user (when the test is root), with no runtime folder, so they
  // listen in the data folder; everything under the home becomes theirs.
  void runAsAnotherUser() {
    asOtherUser_ = ::geteuid() == 0;
    qunsetenv("XDG_RUNTIME_DIR");
    if (!asOtherUser_) return;
    QFile::setPermissions(tempPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ExeGroup | QFile::ExeOther);
    QDir().mkpath(home());
    giveToOtherUser(home());
  }

  static void giveToOtherUser(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kOtherUser, kOtherUser), 0);
  }

  QProcess* startApp(const QString& logRules = {}, const QString& sharedTemp = {}) {
    auto run = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
      env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    } else {
      env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }
    if (!sharedTemp.isEmpty()) env.insert(QStringLiteral("TMPDIR"), sharedTemp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVANE_BACKEND_ORIGIN"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("ORVANE_HEALTH_HOST"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!logRules.isEmpty()) env.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
    run->setProcessEnvironment(env);
    if (asOtherUser_) {
      run->setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
          ::_exit(127);
      });
    }
    run->start(QStringLiteral(ORVANE_PROGRAM), {});
    EXPECT_TRUE(run->waitForStarted());
    runs_.push_back(std::move(run));
    return runs_.back().get();
  }

  // Whether a run listens for later starts on the data folder: it holds the folders then.
  bool someRunListens() const {
    QLocalSocket probe;
    probe.connectToServer(InstanceClaim::socketNameFor(dataFolder()));
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
  }

  // Whether a run has opened its stores (it got past the claim).
  bool someRunOpened() const { return QFile::exists(dataFolder() + QStringLiteral("/boxes")); }

  // Waits, with the event loop running, for a run to end by itself.
  static bool ends(QProcess* run, std::chrono::milliseconds limit = 40s) {
    return spinUntil([run] { return run->state() == QProcess::NotRunning; }, limit);
  }

  // Collects what a run says, until `done` holds or `limit` passes.
  static bool waitForLog(QProcess* run, QByteArray& log, const std::function<bool()>& done,
                         std::chrono::milliseconds limit) {
    return spinUntil(
        [&] {
          log += run->readAllStandardError();
          return done();
        },
        limit);
  }

 private:
  std::vector<std::unique_ptr<QProcess>> runs_;
  QByteArray runtimeWas_;
  bool asOtherUser_ = false;
};

}  // namespace

// The issue: a second run wrote the preferences from its own copy over a profile the first had
// just added. A second run on folders another one holds opens nothing, says so in the viewer's
// language, asks for the other window and quits.
TEST_F(InstanceClaimTest, ASecondRunOnFoldersInUseSaysSoWritesNothingAndCallsTheFirst) {
  ASSERT_TRUE(QDir().mkpath(configFolder()));
  {
    QFile prefs(configFolder() + QStringLiteral("/preferences.json"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"locale":"de","playlists_local":"[]"})");
  }
  auto holder = InstanceClaim::claim(folders());
  ASSERT_TRUE(holder->held());
  QSignalSpy asked(holder.get(), &InstanceClaim::frontAsked);
  const QStringList before =
      fileTreeOf(home() + QStringLiteral("/.config")) + fileTreeOf(home() + QStringLiteral("/.local"));

  QProcess* second = startApp();
  ASSERT_TRUE(ends(second));
  const QString said = QString::fromUtf8(second->readAllStandardError());
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(said.contains(packagedText("de", "already_open"))) << said.toStdString();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(
      fileTreeOf(home() + QStringLiteral("/.config")) + fileTreeOf(home() + QStringLiteral("/.local")),
      before);
  EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/boxes")));
}

// A run killed with SIGKILL leaves its lock file (and its socket) behind; the next run starts all
// the same, holds the folders against a third, and hears that third's call for the window.
TEST_F(InstanceClaimTest, ALockLeftByAKilledRunNeverBlocksTheNext) {
  QProcess* first = startApp();
  ASSERT_TRUE(spinUntil([&] { return someRunListens(); }, 40s));
  first->kill();
  ASSERT_TRUE(first->waitForFinished());
  ASSERT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/orvane.lock")));

  const QByteArray alreadyOpen = packagedText("tr", "already_open").toUtf8();
  QProcess* next = startApp(QStringLiteral("orvane.app.info=true"));
  QByteArray nextLog;
  // Up, or refused: either way the wait ends.
  waitForLog(
      next, nextLog,
      [&] {
        return someRunListens() || nextLog.contains(alreadyOpen) ||
               next->state() == QProcess::NotRunning;
      },
      40s);
  EXPECT_FALSE(nextLog.contains(alreadyOpen)) << "the killed run's lock refused the next start";
  EXPECT_EQ(next->state(), QProcess::Running);
  EXPECT_FALSE(InstanceClaim::claim(folders())->held()) << "the next run does not hold the folders";
  EXPECT_TRUE(someRunListens()) << "the next run cannot be called where the killed run listened";

  QProcess* third = startApp();
  ASSERT_TRUE(ends(third));
  EXPECT_TRUE(QString::fromUtf8(third->readAllStandardError())
                  .contains(packagedText("tr", "already_open")));
  EXPECT_TRUE(waitForLog(
      next, nextLog, [&] { return nextLog.contains("a later start asked for the window"); }, 10s));
  EXPECT_EQ(next->state(), QProcess::Running);
}

// The lock is taken before anything is written, also where the first start must first give the
// folders or the lock files their owner's rights back: a second start is then refused. Run as a
// user for whom the modes count.
TEST_F(InstanceClaimTest, FoldersOrLockFilesWithoutTheOwnersRightsStillHoldOneRun) {
  const struct {
    const char* name;
    QFile::Permissions folders;
    std::optional<QFile::Permissions> lockFiles;
  } cases[] = {
      {"folders without write permission", QFile::ReadOwner | QFile::ExeOwner, std::nullopt},
      {"lock files of mode 000", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
       QFile::Permissions()},
  };
  const QByteArray alreadyOpen = packagedText("tr", "already_open").toUtf8();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(home()).removeRecursively();
    for (const QString& folder : folders()) {
      ASSERT_TRUE(QDir().mkpath(folder));
      if (c.lockFiles) {
        QFile lock(folder + QStringLiteral("/orvane.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      }
    }
    runAsAnotherUser();
    for (const QString& folder : folders()) {
      if (c.lockFiles) {
        ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/orvane.lock"), *c.lockFiles));
      }
      ASSERT_TRUE(QFile::setPermissions(folder, c.folders));
    }

    QProcess* first = startApp();
    ASSERT_TRUE(spinUntil([&] { return someRunOpened(); }, 40s));
    QProcess* second = startApp();
    QByteArray secondLog;
    EXPECT_TRUE(waitForLog(
        second, secondLog, [&] { return second->state() == QProcess::NotRunning; }, 25s))
        << "a second start runs beside the first";
    EXPECT_TRUE(secondLog.contains(alreadyOpen)) << secondLog.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    // The first put the rights right, then took the lock.
    for (const QString& folder : folders()) {
      EXPECT_TRUE(QFileInfo(folder).permissions().testFlag(QFile::WriteOwner));
      EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/orvane.lock"))
                      .permissions()
                      .testFlag(QFile::ReadOwner));
    }
    first->kill();
    first->waitForFinished();
    second->kill();
    second->waitForFinished();
  }
}

// Another local user's listener at the name older versions derived in the shared temporary folder
// takes no call: the second start calls the first where only this user can listen, and ends in a
// few seconds.
TEST_F(InstanceClaimTest, AForeignListenerInTheSharedTemporaryFolderTakesNoCall) {
  runAsAnotherUser();
  const QString shared = tempPath(QStringLiteral("shared-tmp"));
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  const QByteArray digest =
      QCryptographicHash::hash(QDir::cleanPath(dataFolder()).toUtf8(), QCryptographicHash::Sha256);
  QLocalServer foreign;
  QList<QLocalSocket*> taken;
  // Open to anyone, as a listener meant to take the call would be.
  foreign.setSocketOptions(QLocalServer::WorldAccessOption);
  ASSERT_TRUE(foreign.listen(shared + QStringLiteral("/orvane-") +
                             QString::fromLatin1(digest.toHex().left(24))));
  QObject::connect(&foreign, &QLocalServer::newConnection, [&] {
    while (QLocalSocket* s = foreign.nextPendingConnection()) taken.append(s);
  });

  QProcess* first = startApp(QStringLiteral("orvane.app.info=true"), shared);
  ASSERT_TRUE(spinUntil([&] { return someRunOpened(); }, 40s));
  QProcess* second = startApp({}, shared);
  QElapsedTimer since;
  since.start();
  EXPECT_TRUE(ends(second, 20s)) << "the second start hangs";
  // Its notice's time, then the call: a few seconds.
  EXPECT_LT(since.elapsed(), 12000);
  QByteArray firstLog;
  EXPECT_TRUE(waitForLog(
      first, firstLog, [&] { return firstLog.contains("a later start asked for the window"); },
      5s));
  EXPECT_TRUE(taken.isEmpty());
}
