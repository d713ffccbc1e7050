#include "app/instance_claim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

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
// backend on a loopback port where nothing answers.
class InstanceClaimTest : public TempDirTest {
 protected:
  void SetUp() override {
    QDir().mkpath(tempPath(QStringLiteral("runtime")));
    QFile::setPermissions(tempPath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void TearDown() override {
    for (auto& run : runs_) {
      if (run->state() != QProcess::NotRunning) {
        run->kill();
        run->waitForFinished();
      }
    }
  }

  QString home() const { return tempPath(QStringLiteral("home")); }
  QString dataFolder() const { return home() + QStringLiteral("/.local/share/Orvane/Orvane"); }
  QString configFolder() const { return home() + QStringLiteral("/.config/Orvane/Orvane"); }
  QStringList folders() const { return {dataFolder(), configFolder()}; }

  QProcess* startApp(const QString& logRules = {}) {
    auto run = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempPath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVANE_BACKEND_ORIGIN"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("ORVANE_HEALTH_HOST"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!logRules.isEmpty()) env.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
    run->setProcessEnvironment(env);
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

  // Waits, with the event loop running, for a run to end by itself.
  static bool ends(QProcess* run, std::chrono::milliseconds limit = 40s) {
    return spinUntil([run] { return run->state() == QProcess::NotRunning; }, limit);
  }

 private:
  std::vector<std::unique_ptr<QProcess>> runs_;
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

// A run killed with SIGKILL leaves its lock file behind; the next run starts all the same, and
// holds the folders against a third, whose call for the window it hears.
TEST_F(InstanceClaimTest, ALockLeftByAKilledRunNeverBlocksTheNext) {
  QProcess* first = startApp();
  ASSERT_TRUE(spinUntil([&] { return someRunListens(); }, 40s));
  first->kill();
  ASSERT_TRUE(first->waitForFinished());
  ASSERT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/orvane.lock")));
  ASSERT_FALSE(someRunListens());

  QProcess* next = startApp(QStringLiteral("orvane.app.info=true"));
  ASSERT_TRUE(spinUntil([&] { return someRunListens(); }, 40s));
  EXPECT_EQ(next->state(), QProcess::Running);
  EXPECT_FALSE(InstanceClaim::claim(folders())->held());

  QProcess* third = startApp();
  ASSERT_TRUE(ends(third));
  EXPECT_TRUE(QString::fromUtf8(third->readAllStandardError())
                  .contains(packagedText("tr", "already_open")));
  QByteArray nextLog;
  EXPECT_TRUE(spinUntil(
      [&] {
        nextLog += next->readAllStandardError();
        return nextLog.contains("a later start asked for the window");
      },
      10s));
  EXPECT_EQ(next->state(), QProcess::Running);
}
