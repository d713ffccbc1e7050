#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>
#include <csignal>
#include <cstdio>

#include "channel_locks_fixture.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

const char* kDirVariable = "ORVANE_LOCKS_CRASH_DIR";
const char* kStageVariable = "ORVANE_LOCKS_CRASH_STAGE";
const char* kKeyVariable = "ORVANE_LOCKS_CRASH_KEY";
const QString kProfile = QStringLiteral("alfa");

// Where in a re-keying refresh the child is killed: before any write, between the catalogue's
// write and the locks', between the locks' record and the ids the gate reads, after all of them.
enum class Stage { beforeWrites, afterCatalogue, afterLockRecord, afterAll };

QList<Row> channels(bool reordered) {
  QList<Row> out;
  for (int n = 0; n < 5; ++n) out.append({0, QStringLiteral("ALFA Kanal %1").arg(n), {}});
  if (reordered) std::reverse(out.begin(), out.end());
  return out;
}

class ChannelLocksCrashTest : public ChannelLocksScopeTest {
 protected:
  // The state over the storage in `folder`, opened with the vault key the parent gave.
  void openIn(const QString& folder) {
    closeAll();
    secrets_ = std::make_shared<MemorySecretStore>();
    secrets_->setEntry(QString::fromLatin1(ProfileStore::kSecretsKeyEntry),
                       qEnvironmentVariable(kKeyVariable));
    prefs_ = PreferenceStore::load(QDir(folder).filePath(QStringLiteral("prefs.json")));
    storage_ = std::make_shared<AppStorage>(prefs_, secrets_,
                                            QDir(folder).filePath(QStringLiteral("boxes")));
    runTask(storage_->init());
  }

  // Runs this binary on the child below, which refreshes and is killed at `stage`.
  void runChild(Stage stage) {
    // The child reads the catalogue the parent's vault sealed, as a later run would.
    const QString key =
        secrets_->entries().value(QString::fromLatin1(ProfileStore::kSecretsKeyEntry));
    ASSERT_FALSE(key.isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDirVariable), tempPath());
    env.insert(QString::fromLatin1(kStageVariable), QString::number(int(stage)));
    env.insert(QString::fromLatin1(kKeyVariable), key);
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=ChannelLocksCrashTest.DISABLED_RefreshUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // The panel of this test answers on this process's event loop while the child runs.
    ASSERT_TRUE(testkit::spinUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
        << child.readAllStandardError().toStdString();
    EXPECT_TRUE(child.readAllStandardOutput().contains("killed at the stage"));
  }
};

// Run by AKillAtAnyMomentOfARefreshLeavesEveryLockOnItsChannel in a child process, never alone.
TEST_F(ChannelLocksCrashTest, DISABLED_RefreshUntilKilled) {
  const QString folder = qEnvironmentVariable(kDirVariable);
  ASSERT_FALSE(folder.isEmpty());
  const auto stage = Stage(qEnvironmentVariableIntValue(kStageVariable));
  openIn(folder);
  makeScope();
  scope_->start();
  ASSERT_TRUE(shows(kProfile));
  const auto die = [this] {
    // Nothing of this process's own temporary folder outlives it.
    QDir(tempPath()).removeRecursively();
    std::printf("killed at the stage\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
  };
  // A re-keying store tells twice: once it starts (the new ids join the old), once the locks are
  // kept (before the ids the gate reads are written).
  int told = 0;
  QObject::connect(&locks(), &SettingNotifier::valueChanged, [&] {
    ++told;
    if ((told == 1 && stage == Stage::afterCatalogue) ||
        (told == 2 && stage == Stage::afterLockRecord))
      die();
  });
  QCoro::Task<void> refreshing = scope_->catalog().forceRefresh();
  if (stage == Stage::beforeWrites) die();
  runTask(std::move(refreshing), testkit::kLongWait);
  ASSERT_TRUE(testkit::spinUntil([&] {
    return placed() && storage_->settings().setting(settings::lockedChannels) == locks().state();
  }));
  die();
}

// A refresh that gives a locked row another id is killed before, between and after its writes:
// the next start shows the locked channel locked and no other, and so does every later refresh.
TEST_F(ChannelLocksCrashTest, AKillAtAnyMomentOfARefreshLeavesEveryLockOnItsChannel) {
  for (Stage stage :
       {Stage::beforeWrites, Stage::afterCatalogue, Stage::afterLockRecord, Stage::afterAll}) {
    SCOPED_TRACE(int(stage));
    restartEmpty();
    Source playlist = source(SourceKind::playlist, kProfile);
    playlist.set(channels(false));
    saveProfiles({playlist.profile()}, kProfile);
    lockInPicker({QStringLiteral("ALFA Kanal 3")});
    ASSERT_EQ(locks().state(), QStringList{QStringLiteral("m3u_3")});
    closeAll();

    playlist.set(channels(true));
    runChild(stage);

    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    openStorage();
    makeScope();
    scope_->start();
    ASSERT_TRUE(shows(kProfile));
    ASSERT_TRUE(testkit::spinUntil([&] { return placed(); }));
    expectLockedOnly({QStringLiteral("ALFA Kanal 3")});
    ASSERT_TRUE(testkit::spinUntil(
        [&] { return storage_->settings().setting(settings::lockedChannels) == locks().state(); }));
    for (int round = 0; round < 2; ++round) {
      refresh();
      ASSERT_TRUE(testkit::spinUntil([&] { return placed(); }));
      expectLockedOnly({QStringLiteral("ALFA Kanal 3")});
    }
    EXPECT_EQ(locks().state(), QStringList{QStringLiteral("m3u_1")});
  }
}

}  // namespace
