#include "storage/app_storage.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>

#include "app_storage_fixture.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

const char* kCrashDirVariable = "ORVANE_CRASH_TEST_DIR";

// The child and the parent share the vault's key, as two runs of the app on one computer do.
std::shared_ptr<MemorySecretStore> sharedKeyStore() {
  auto store = std::make_shared<MemorySecretStore>();
  store->setEntry(QString::fromLatin1(ProfileStore::kSecretsKeyEntry),
                  QString::fromLatin1(QByteArray(32, 'c').toBase64()));
  return store;
}

WatchProgress entry(int n) {
  WatchProgress p;
  p.id = QStringLiteral("vod_") + QString::number(n);
  p.type = ContentType::vod;
  p.title = QStringLiteral("Film %1 — ünïcode").arg(n);
  p.positionMs = qint64(n) * 1000;
  p.durationMs = 5400000;
  p.updatedAt = DateTime::utc(2024, 1, 1).addSeconds(n);
  p.streamUrl = QStringLiteral("http://s.example/movie/u/p/%1.mkv").arg(n);
  return p;
}

QCoro::Task<void> writeForever(AppStorage* storage) {
  for (int n = 0;; ++n) {
    co_await storage->library().saveProgress(entry(n));
    // Reported only once the write is committed.
    std::printf("saved %d\n", n);
    std::fflush(stdout);
  }
}

}  // namespace

// Run by CrashDuringHistoryWrites in a child process, never on its own.
TEST(HistoryCrashChild, DISABLED_WritesUntilKilled) {
  const QString dir = qEnvironmentVariable(kCrashDirVariable);
  ASSERT_FALSE(dir.isEmpty());
  auto prefs = PreferenceStore::load(dir + QStringLiteral("/prefs.json"));
  AppStorage storage(prefs, sharedKeyStore(), dir + QStringLiteral("/boxes"));
  runTask(storage.init());
  runTask(writeForever(&storage), std::chrono::minutes(5));
}

// Starts this test binary on one child test, reads its "saved N" lines until `enough` were
// reported and kills it mid-burst; gives the last N reported.
int runChildUntilKilled(const QString& dir, const char* childTest, int enough) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kCrashDirVariable), dir);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=") + QString::fromLatin1(childTest)});
  EXPECT_TRUE(child.waitForStarted());

  static const QRegularExpression kSaved(QStringLiteral("^saved (\\d+)$"));
  int lastSaved = -1;
  QByteArray pending;
  const auto readReports = [&] {
    pending += child.readAllStandardOutput();
    qsizetype newline;
    while ((newline = pending.indexOf('\n')) >= 0) {
      const auto m = kSaved.match(QString::fromUtf8(pending.left(newline)));
      if (m.hasMatch()) lastSaved = m.captured(1).toInt();
      pending.remove(0, newline + 1);
    }
  };
  EXPECT_TRUE(testkit::spinUntil(
      [&] {
        readReports();
        return lastSaved >= enough || child.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
  child.kill();  // SIGKILL, in the middle of the burst
  EXPECT_TRUE(child.waitForFinished());
  // The child goes on writing between the last read and the kill: what it reported before it
  // died is still in the pipe.
  readReports();
  return lastSaved;
}

TEST_F(AppStorageTest, KilledDuringHistoryWritesKeepsEveryCommittedEntry) {
  const int lastSaved =
      runChildUntilKilled(tempPath(), "HistoryCrashChild.DISABLED_WritesUntilKilled", 300);
  ASSERT_GE(lastSaved, 300);

  QHash<QString, WatchProgress> found;
  secrets_ = sharedKeyStore();
  for (const WatchProgress& p : start().library().getHistory()) found.insert(p.id, p);
  for (int n = 0; n <= lastSaved; ++n) {
    const WatchProgress expected = entry(n);
    ASSERT_TRUE(found.contains(expected.id)) << n;
    const WatchProgress& got = found.value(expected.id);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.title, expected.title);
    EXPECT_EQ(got.streamUrl, expected.streamUrl);
  }
  // Whatever was in flight is either whole or absent.
  EXPECT_LE(found.size(), lastSaved + 2);
}

// Run by KilledDuringPreferenceWritesLeavesAWholeFile in a child process, never on its own.
TEST(PreferencesCrashChild, DISABLED_WritesUntilKilled) {
  const QString dir = qEnvironmentVariable(kCrashDirVariable);
  ASSERT_FALSE(dir.isEmpty());
  auto prefs = PreferenceStore::load(dir + QStringLiteral("/prefs.json"));
  runTask(prefs->setString(QStringLiteral("playlists_local"), QString(4000, QLatin1Char('p'))));
  runTask(prefs->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
  for (int n = 0;; ++n) {
    runTask(prefs->setInt(QStringLiteral("accent_index"), n));
    // Reported only once the file is written.
    std::printf("saved %d\n", n);
    std::fflush(stdout);
  }
}

TEST_F(AppStorageTest, KilledDuringPreferenceWritesLeavesAWholeFile) {
  // Several kills, so that some land between the two renames of a write.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    QFile::remove(prefsFile());
    QFile::remove(prefsFile() + QStringLiteral(".bak"));
    const int lastSaved = runChildUntilKilled(
        tempPath(), "PreferencesCrashChild.DISABLED_WritesUntilKilled", 20 + 10 * round);
    ASSERT_GE(lastSaved, 20);
    auto prefs = PreferenceStore::load(prefsFile());
    EXPECT_FALSE(prefs->recovery().has_value());
    EXPECT_EQ(prefs->getString(QStringLiteral("active_playlist_id")), QStringLiteral("p1"));
    EXPECT_EQ(prefs->getString(QStringLiteral("playlists_local"))->size(), 4000);
    // The last reported change, or the one in flight when the kill came.
    const qint64 accent = prefs->getInt(QStringLiteral("accent_index")).value_or(-1);
    EXPECT_GE(accent, lastSaved);
    EXPECT_LE(accent, lastSaved + 1);
  }
}
