/*
 * Tests how the storage layer behaves when the disk, its files or the secrets vault fail. Each
 * test builds state through the fixture's AppStorage (start, restart), often closes it and every
 * BoxStore box so SQLite folds its log into the file, then changes bytes on disk directly with
 * QFile or a raw sqlite3 handle. It then restarts and checks the notices taken from StorageNotices
 * and what still reads back. A full disk comes from SmallDisk, whose scope sets the limit, and
 * faultOf turns a failing task into its StorageFault.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include "app_storage_fixture.h"
#include "core/errors/error_text.h"
#include "log_capture.h"
#include "small_disk.h"
#include "storage/box_exception.h"
#include "storage/catalog_cache.h"
#include "storage/disk_space.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "storage/storage_notices.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using orvane::testing::SmallDisk;
using testkit::runTask;

namespace {

using Kind = StorageNotices::Notice::Kind;

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// equal.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate lets a shorter damaged copy replace a longer file. A failed ASSERT here returns only
// from this void helper, not from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

template <typename Task>
StorageFault faultOf(Task task) {
  try {
    runTask(std::move(task));
  } catch (const BoxException& e) {
    return e.fault();
  }
  ADD_FAILURE() << "the write did not fail";
  return StorageFault::other;
}

PlaylistProfile m3uUrlProfile(const QString& id) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("M3U ") + id;
  p.type = PlaylistType::m3uUrl;
  p.m3uUrl = QStringLiteral("http://lists.example/") + id + QStringLiteral(".m3u");
  return p;
}

FavoriteEntry storedFavorite(const QString& id) {
  // Only the id varies: the date and the playlist "p1" are fixed. toggleFavorite with an id
  // already stored removes it, which the full-disk favourite test relies on.
  return FavoriteEntry{id, ContentType::live, DateTime::utc(2025, 3, 1), std::nullopt,
                       QStringLiteral("p1")};
}

WatchProgress progressOf(const QString& id) {
  WatchProgress p;
  // An empty id falls back to "vod_7". The stream URL is the same for every id, so tests compare a
  // stored URL with progressOf(QString()) or progressOf(p.id).
  p.id = id.isEmpty() ? QStringLiteral("vod_7") : id;
  p.title = QStringLiteral("A film");
  p.streamUrl = QStringLiteral("http://s.example/movie/7.mp4");
  return p;
}

// Where a table's first page starts in the database file.
qsizetype rootPageOffset(const QString& file, const char* table) {
  sqlite3* db = nullptr;
  qsizetype offset = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT rootpage FROM sqlite_master WHERE name = ?1";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
      // rootpage counts from 1 and 4096-byte pages are assumed: rootpage 3 gives offset (3 - 1) *
      // 4096 = 8192. If no row matches, offset stays -1 and EXPECT_GT reports it.
      if (sqlite3_step(st) == SQLITE_ROW) offset = (sqlite3_column_int64(st, 0) - 1) * 4096;
    }
    sqlite3_finalize(st);
  }
  // Called even when the open failed, since sqlite3_open_v2 can still hand back a handle that must
  // be released. sqlite3_close and sqlite3_finalize accept a null pointer.
  sqlite3_close(db);
  EXPECT_GT(offset, 0);
  return offset;
}

// Each channel carries a long name and URL, so 20000 channels outgrow the 512 KiB disk of the
// catalogue test and 3000 channels fill the end of the database file in the damage test.
CatalogSnapshot catalogOf(const QString& playlistId, int channels) {
  CatalogSnapshot c = CatalogSnapshot::empty();
  c.playlistId = playlistId;
  for (int n = 0; n < channels; ++n) {
    MediaItem item;
    item.id = QStringLiteral("live_%1").arg(n);
    item.name = QStringLiteral("Channel %1 with a long enough name to take room").arg(n);
    item.type = ContentType::live;
    item.streamUrl = QStringLiteral("http://s.example/live/%1.ts").arg(n);
    c.liveStreams.append(item);
  }
  return c;
}

class StorageFailureTest : public AppStorageTest {
 protected:
  void SetUp() override {
    AppStorageTest::SetUp();
    // Builds and drops an ample SmallDisk right after the fixture has started, so each test begins
    // with no limit left in force.
    SmallDisk::countGrowthFromNow();
  }

  // SQLite's write-ahead log beside the database. It remains on disk while a connection is open or
  // after a close that skipped the checkpoint.
  QString walFile() const { return boxFolder() + QStringLiteral("/boxes.sqlite3-wal"); }
  QString dbFile() const { return boxFolder() + QStringLiteral("/boxes.sqlite3"); }

  // takePending empties the queue, so a bare call discards earlier notices and the next call sees
  // only new ones.
  QList<StorageNotices::Notice> notices() { return storage_->notices().takePending(); }

  // Commits a change the file itself does not take in: it stays in the log, as after a kill.
  void leaveALog() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Without this, closing the last connection would checkpoint and delete the log, and the
    // committed change would reach the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Changed and changed back: SQLite writes no page whose bytes stay the same.
    for (int n = 0; n < 2; ++n)
      EXPECT_EQ(sqlite3_exec(db, "UPDATE box_markers SET encrypted = 1 - encrypted", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
    sqlite3_close(db);
  }
};

}  // namespace

// ---- the data folder

// A box folder that cannot be made, or a database that is not a file, fails with a fault of its
// own: the viewer hears the reason by its kind, never the storage's English message.
TEST_F(StorageFailureTest, AFolderOrFileThatCannotServeFailsWithItsOwnKind) {
  // A plain file named "plain" makes "plain/boxes" impossible to create as a folder.
  writeBytes(tempPath(QStringLiteral("plain")), "not a folder");
  // Creates a directory where the database file should be, so the path exists but cannot be opened
  // as a database.
  ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("dirdb/boxes/boxes.sqlite3"))));
  const struct {
    const char* folder;
    StorageFault fault;
    ErrorKind kind;
  } cases[] = {
      {"plain/boxes", StorageFault::noFolder, ErrorKind::storageFolder},
      {"dirdb/boxes", StorageFault::other, ErrorKind::storageFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Each case gets its own AppStorage on its own folder, sharing the fixture's prefs_ and
    // secrets_.
    AppStorage storage(prefs_, secrets_, tempPath(QLatin1String(c.folder)));
    std::exception_ptr failure;
    try {
      runTask(storage.init());
    } catch (...) {
      failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(storageFaultOf(failure), c.fault);
    EXPECT_EQ(errorKindOf(failure), c.kind);
    // Only the kind's text key is mapped, to "SAID". A headline of "SAID" therefore proves the
    // text comes from the error kind and not from the exception's own message.
    const ErrorText said = describeError(
        failure, L10n({{errorTextKey(c.kind), QStringLiteral("SAID")}}, QStringLiteral("en")));
    EXPECT_EQ(said.headline, QStringLiteral("SAID"));
    // Closes the boxes the failed init left, so the next case opens a fresh set.
    runTask(BoxStore::instance().closeAll());
  }
}

// ---- a full disk

TEST_F(StorageFailureTest, ASettingOnAFullDiskLeavesThePreferencesWholeAndSaysSo) {
  AppStorage& storage = start();
  runTask(storage.profiles().savePlaylists({m3uUrlProfile(QStringLiteral("p1"))}));
  runTask(storage.profiles().setActivePlaylistId(QStringLiteral("p1")));
  runTask(storage.settings().writeSetting(settings::accentIndex, 1));
  // The preference file's bytes before the failing write, compared after it to show nothing was
  // half written.
  const QByteArray before = bytesOf(prefsFile());
  notices();

  {
    // Zero bytes of room for this scope only. The destructor lifts the limit at the closing brace.
    SmallDisk full(0);
    EXPECT_EQ(faultOf(storage.settings().writeSetting(settings::accentIndex, 3)),
              StorageFault::diskFull);
    // What the app reads is what the file holds.
    EXPECT_EQ(storage.settings().setting(settings::accentIndex), 1);
    EXPECT_EQ(bytesOf(prefsFile()), before);
    const QList<StorageNotices::Notice> raised = notices();
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].kind, Kind::changeNotSaved);
    EXPECT_EQ(raised[0].fault, StorageFault::diskFull);
  }

  // A restart reads from disk, so this checks the stored profile, active id and accent survived
  // the failed write.
  AppStorage& again = restart();
  EXPECT_EQ(again.profiles().activePlaylistId(), QStringLiteral("p1"));
  EXPECT_EQ(runTask(again.profiles().loadPlaylists()).size(), 1);
  EXPECT_EQ(again.settings().setting(settings::accentIndex), 1);
  // With the limit gone the same write succeeds, so the failure left nothing stuck.
  runTask(again.settings().writeSetting(settings::accentIndex, 3));
  EXPECT_EQ(restart().settings().setting(settings::accentIndex), 3);
}

TEST_F(StorageFailureTest, AFavouriteOnAFullDiskIsNotShownAsSaved) {
  AppStorage& storage = start();
  runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_1"))));
  notices();
  {
    SmallDisk full(0);
    // Adding live_2 fails and removing live_1 fails, so each toggle has to be rolled back in
    // memory.
    EXPECT_EQ(faultOf(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_2")))),
              StorageFault::diskFull);
    EXPECT_EQ(faultOf(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_1")))),
              StorageFault::diskFull);
    // Both toggles undone in memory: the list reads as the disk holds it.
    const QList<FavoriteEntry> shown = storage.library().getFavorites();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].id, QStringLiteral("live_1"));
    // One notice per failed write.
    EXPECT_EQ(notices().size(), 2);
  }
  // Room is back, so adding live_2 now lands beside live_1 and both survive the restart.
  runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_2"))));
  EXPECT_EQ(restart().library().getFavorites().size(), 2);
}

TEST_F(StorageFailureTest, AFailedWriteIsLoggedWithoutTheStreamAddressOrItsPassword) {
  AppStorage& storage = start();
  WatchProgress progress;
  progress.id = QStringLiteral("live_1000");
  progress.title = QStringLiteral("News");
  progress.streamUrl = QStringLiteral("http://panel.example:8080/live/viewer42/s3cret/1000.ts");
  // Captures the log from here on, covering both failing writes below.
  testkit::LogCapture log;
  {
    SmallDisk full(0);
    EXPECT_EQ(faultOf(storage.library().saveProgress(progress)), StorageFault::diskFull);
    EXPECT_EQ(faultOf(storage.settings().writeSetting(settings::accentIndex, 3)),
              StorageFault::diskFull);
  }
  // One "writing" line per failed write: the progress save and the setting.
  ASSERT_EQ(log.lines().filter(QStringLiteral("orvane.storage: writing ")).size(), 2)
      << log.text().toStdString();
  // The user segment, password segment, stream file name and host of the URL must all be absent
  // from every captured line.
  for (const char* secret : {"viewer42", "s3cret", "1000.ts", "panel.example"})
    EXPECT_FALSE(log.text().contains(QLatin1String(secret))) << secret;
}

TEST_F(StorageFailureTest, ACatalogueThatDoesNotFitIsStillServedAndTheDiskGetsItsRoomBack) {
  AppStorage& storage = start();
  runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_1"))));
  notices();
  const CatalogSnapshot big = catalogOf(QStringLiteral("p1"), 20000);
  {
    // 512 KiB of room, too little for 20000 channels but plenty for a favourite.
    SmallDisk small(512 * 1024);
    EXPECT_EQ(faultOf(storage.catalogCache().saveCatalog(big)), StorageFault::diskFull);
    const QList<StorageNotices::Notice> raised = notices();
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].kind, Kind::catalogNotSaved);
    EXPECT_EQ(raised[0].fault, StorageFault::diskFull);
    // The session keeps it; the log the failed write filled is emptied again.
    EXPECT_EQ(storage.catalogCache().loadCatalog(QStringLiteral("p1")), big);
    EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(QStringLiteral("p1"))), big);
    // A log under 64 KiB and more than 400 of the 512 KiB free show that the pages the failed
    // write used were given back.
    EXPECT_LT(QFileInfo(walFile()).size(), 64 * 1024);
    EXPECT_GT(*diskspace::freeBytes(), 400 * 1024);
    // Small changes still fit.
    runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_2"))));
    EXPECT_EQ(storage.library().getFavorites().size(), 2);
  }
  // Not cached: the next start downloads it again.
  EXPECT_EQ(runTask(restart().catalogCache().loadCatalogAsync(QStringLiteral("p1"))),
            std::nullopt);
}

// ---- damaged files

TEST_F(StorageFailureTest, ADamagedDatabaseIsSetAsideAndWhatStillReadsIsKept) {
  // Cases are filled by position: name, damage, nothingReads, foundOnUse, keepsTheLists,
  // behindALog. An empty nothingReads leaves the notice's nothingRead unchecked.
  struct Case {
    const char* name;
    std::function<QByteArray(QByteArray)> damage;
    std::optional<bool> nothingReads;
    bool foundOnUse;  // the start does not touch the damage; reading the catalogue does
    bool keepsTheLists = false;  // favourites, watchlist, history, settings and PIN all kept
    // A log that holds a change is left beside the file: SQLite then reads the header's page
    // from the log where it is there, and from the file where it is not.
    bool behindALog = false;
  };
  const QString file = dbFile();
  // A header field SQLite refuses (or would open the file read-only for), in its file format.
  const auto headerByte = [](int at, char value) {
    return [at, value](QByteArray b) {
      b[at] = value;
      return b;
    };
  };
  // For example, "the box markers garbled" expects something read, damage found at start and all
  // lists kept. "a page of the catalogue garbled" expects something read and the damage found only
  // when the catalogue is loaded.
  const Case cases[] = {
      // The table of contents: which boxes there are and which are sealed.
      {"the box markers garbled",
       [file](QByteArray b) {
         // Runs while dbFile still holds the undamaged copy, because the damage is applied to
         // bytes read just before the file is rewritten, so the table can still be looked up.
         const qsizetype page = rootPageOffset(file, "box_markers");
         for (qsizetype i = page; i < page + 4096; ++i) b[i] = char(0xFF);
         return b;
       },
       false, false, true},
      {"0 bytes", [](const QByteArray&) { return QByteArray(); }, true, false},
      // SQLite reads a file shorter than its first page as a new, empty database.
      {"cut to 1 byte", [](const QByteArray& b) { return b.left(1); }, true, false},
      {"cut inside its first page", [](const QByteArray& b) { return b.left(3000); }, true, false},
      {"header garbled",
       [](QByteArray b) {
         for (int i = 0; i < 100; ++i) b[i] = char(0xA5 ^ i);
         return b;
       },
       true, false},
      {"cut after its first pages", [](QByteArray b) { return b.left(8192); }, {}, false},
      {"cut in half", [](QByteArray b) { return b.left(b.size() / 2); }, {}, false},
      // The last catalogue written fills the end of the file; one of its pages garbled.
      {"a page of the catalogue garbled",
       [](QByteArray b) {
         // Three quarters into the file, rounded down to a page start: a 1,000,000-byte file gives
         // 750,000 / 4096 = 183 pages, offset 749,568.
         const qsizetype page = (b.size() * 3 / 4) / 4096 * 4096;
         for (qsizetype i = page; i < page + 4096; ++i) b[i] = char(0xFF);
         return b;
       },
       false, true},
      // Byte 47 ends the schema format, which this SQLite reads up to 4.
      {"schema format 5", headerByte(47, 5), true, false},
      {"schema format 255", headerByte(47, char(0xFF)), true, false},
      {"schema format 5 behind a log", headerByte(47, 5), true, false, false, true},
      {"a newer read version", headerByte(19, 3), true, false},
      // SQLite would open it read-only: the start could never write a change.
      {"a newer write version", headerByte(18, 3), false, false, true},
      {"other payload fractions", headerByte(21, 65), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty box folder, with no storage and no box left open.
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    QDir(boxFolder()).removeRecursively();
    AppStorage& storage = start();
    // The 400 favourites, a setting, watchlist, history, PIN and a catalogue are what the checks
    // below count on after recovery.
    for (int n = 0; n < 400; ++n)
      runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_%1").arg(n))));
    runTask(storage.settings().setSetting(QStringLiteral("hide_adult"), true));
    runTask(storage.library().toggleWatchlist(storedFavorite(QStringLiteral("vod_7"))));
    runTask(storage.library().saveProgress(progressOf(QStringLiteral("vod_7"))));
    runTask(storage.profiles().setParentalPin(QStringLiteral("8642")));
    runTask(storage.catalogCache().saveCatalog(catalogOf(QStringLiteral("p1"), 3000)));
    storage_.reset();
    runTask(BoxStore::instance().closeAll());  // the log is folded into the file
    ASSERT_FALSE(QFile::exists(walFile()));
    // Leaves a committed change only in the log, so SQLite reads the damaged header page from the
    // log where it is present.
    if (c.behindALog) {
      leaveALog();
      ASSERT_GT(QFileInfo(walFile()).size(), 0);
    }
    // Kept so the set-aside copy can be compared byte for byte with what was written.
    const QByteArray damaged = c.damage(bytesOf(dbFile()));
    writeBytes(dbFile(), damaged);

    AppStorage* run = &restart();
    // The start sees nothing wrong. Loading the catalogue hits the damage and yields nothing, and
    // the recovery notice is expected from the start after that.
    if (c.foundOnUse) {
      EXPECT_TRUE(notices().isEmpty());
      EXPECT_EQ(runTask(run->catalogCache().loadCatalogAsync(QStringLiteral("p1"))),
                std::nullopt);
      run = &restart();
    }
    QList<StorageNotices::Notice> raised = notices();
    ASSERT_EQ(raised.size(), 1);
    const StorageNotices::Notice& notice = raised[0];
    EXPECT_EQ(notice.kind, Kind::databaseRecovered);
    if (c.nothingReads) {
      EXPECT_EQ(notice.nothingRead, *c.nothingReads);
    }
    EXPECT_EQ(bytesOf(notice.setAside), damaged);  // kept as it was found
    // What the notice does not name as lost is all there.
    const auto whole = [&](const char* box) {
      const QString name = QString::fromLatin1(box);
      return !notice.nothingRead && !notice.lost.contains(name) &&
             !notice.partlyLost.contains(name);
    };
    if (whole("favorites")) {
      EXPECT_EQ(run->library().getFavorites().size(), 400);
    }
    if (whole("settings_box")) {
      EXPECT_EQ(run->settings().getSetting<bool>(QStringLiteral("hide_adult")), true);
    }
    if (c.keepsTheLists) {
      for (const char* box : {"favorites", "watchlist", "watch_history", "settings_box",
                              "secrets_vault"})
        EXPECT_TRUE(whole(box)) << box;
      EXPECT_EQ(run->library().getFavorites().size(), 400);
      ASSERT_EQ(run->library().getWatchlist().size(), 1);
      ASSERT_EQ(run->library().getHistory().size(), 1);
      EXPECT_EQ(run->library().getHistory()[0].streamUrl, progressOf(QString()).streamUrl);
      EXPECT_TRUE(runTask(run->profiles().parentalPinMatches(QStringLiteral("8642"))));
      // Sealed boxes stay sealed in the fresh file.
      EXPECT_TRUE(BoxStore::instance().box(QStringLiteral("watch_history"))->isEncrypted());
      // "s.example" is the host of progressOf's stream URL, so no file on disk holds the history
      // URL in plain form after recovery.
      EXPECT_FALSE(filesOnDisk().contains("s.example"));
    }
    if (c.foundOnUse) {
      EXPECT_TRUE(whole("favorites"));
      EXPECT_TRUE(notice.partlyLost.contains(QStringLiteral("catalog_cache")) ||
                  notice.lost.contains(QStringLiteral("catalog_cache")));
    }
    // The fresh file works and the notice is not told again.
    runTask(run->library().toggleFavorite(storedFavorite(QStringLiteral("after"))));
    AppStorage& later = restart();
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_GE(later.library().getFavorites().size(), 1);
  }
}

TEST_F(StorageFailureTest, AnUnreadableLogIsSetAsideAndTold) {
  struct Case {
    const char* name;
    std::function<QByteArray(const QByteArray&)> damage;  // none: the log as it was left
  };
  const Case cases[] = {
      {"the log as a killed run left it", {}},
      {"random bytes of its size",
       [](const QByteArray& log) {
         // Filled byte by byte right after, so the uninitialised buffer is never read.
         QByteArray random(log.size(), Qt::Uninitialized);
         for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
         return random;
       }},
      {"its header garbled",
       [](const QByteArray& log) {
         QByteArray b = log;
         b[26] = char(b[26] ^ 0x5A);  // the header's checksum
         return b;
       }},
      {"cut inside its header", [](const QByteArray& log) { return log.left(20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    QDir(boxFolder()).removeRecursively();
    AppStorage& first = start();
    for (int n = 0; n < 5; ++n)
      runTask(first.library().toggleFavorite(storedFavorite(QStringLiteral("live_%1").arg(n))));
    runTask(first.settings().setSetting(QStringLiteral("hide_adult"), true));
    // Closing the first run folds its changes into the file, so these five favourites and
    // hide_adult=true live in the file itself.
    AppStorage& killed = restart();  // the first run's changes are folded into the file
    // What only the log holds when the process dies now.
    for (int n = 5; n < 8; ++n)
      runTask(killed.library().toggleFavorite(storedFavorite(QStringLiteral("live_%1").arg(n))));
    runTask(killed.library().toggleWatchlist(storedFavorite(QStringLiteral("vod_7"))));
    runTask(killed.settings().setSetting(QStringLiteral("hide_adult"), false));
    runTask(killed.settings().setSetting(QStringLiteral("lock_adult"), true));
    // Snapshot of the database, log and shared-memory file while the run is still open: what a
    // killed process would leave behind.
    QHash<QString, QByteArray> leftBehind;
    for (const QString& path : {dbFile(), walFile(), QString(dbFile() + QStringLiteral("-shm"))})
      leftBehind.insert(path, bytesOf(path));
    ASSERT_FALSE(leftBehind.value(walFile()).isEmpty());
    // Closing folds the log and removes it. Writing the snapshot back then recreates the killed
    // run's files.
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    for (auto it = leftBehind.cbegin(); it != leftBehind.cend(); ++it)
      writeBytes(it.key(), it.value());
    // Only the log is damaged. The undamaged case writes the snapshot back unchanged.
    const QByteArray log = c.damage ? c.damage(leftBehind.value(walFile())) : QByteArray();
    if (c.damage) writeBytes(walFile(), log);

    AppStorage& run = restart();
    QList<StorageNotices::Notice> raised = notices();
    // An intact log is replayed: 5 + 3 favourites, the watchlist entry and hide_adult turned back
    // to false, with no notice.
    if (!c.damage) {
      EXPECT_TRUE(raised.isEmpty());
      EXPECT_EQ(run.library().getFavorites().size(), 8);
      EXPECT_EQ(run.library().getWatchlist().size(), 1);
      EXPECT_EQ(run.settings().getSetting<bool>(QStringLiteral("hide_adult")), false);
      continue;
    }
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].kind, Kind::logSetAside);
    EXPECT_EQ(bytesOf(raised[0].setAside), log);  // set aside as found, not emptied
    EXPECT_TRUE(QFileInfo(raised[0].setAside).fileName().startsWith(
        QStringLiteral("boxes.sqlite3-wal.damaged-")));
    // What the file held is all there; what only the log held is not.
    EXPECT_EQ(run.library().getFavorites().size(), 5);
    EXPECT_TRUE(run.library().getWatchlist().isEmpty());
    EXPECT_EQ(run.settings().getSetting<bool>(QStringLiteral("hide_adult")), true);
    // The database works and the notice is not told again.
    runTask(run.library().toggleFavorite(storedFavorite(QStringLiteral("after"))));
    AppStorage& later = restart();
    EXPECT_TRUE(notices().isEmpty());
    // The five kept favourites plus "after".
    EXPECT_EQ(later.library().getFavorites().size(), 6);
    EXPECT_TRUE(QFile::exists(raised[0].setAside));
  }
}

// Another program or a hand changes the file through SQLite: a sealed value cut or changed, the
// table of contents saying a box is sealed when it is not, or plain when it is sealed. The start
// goes on, tells what it could not read, and keeps everything else (sealed boxes stay sealed).
TEST_F(StorageFailureTest, ATamperedMarkerOrSealedValueIsToldAndNothingElseIsLost) {
  struct Case {
    const char* name;
    const char* sql;
    Kind told;
    int historyKept;
  };
  // Damaged sealed values leave out just vod_8, so one history entry is kept. A changed marker
  // triggers recovery and both entries are kept.
  const Case cases[] = {
      {"a sealed history value cut",
       "UPDATE box_watch_history SET v = substr(v, 1, 20) WHERE k = 'vod_8'", Kind::valuesLeftOut,
       1},
      {"a sealed history value changed",
       "UPDATE box_watch_history SET v = substr(v, 1, 30) || CASE WHEN substr(v, 31, 1) = X'00' "
       "THEN X'01' ELSE X'00' END || substr(v, 32) WHERE k = 'vod_8'",
       Kind::valuesLeftOut, 1},
      {"the favourites marked sealed",
       "UPDATE box_markers SET encrypted = 1 WHERE name = 'favorites'", Kind::databaseRecovered,
       2},
      {"the history marked plain",
       "UPDATE box_markers SET encrypted = 0 WHERE name = 'watch_history'",
       Kind::databaseRecovered, 2},
      {"the watchlist marked sealed, its table gone",
       "UPDATE box_markers SET encrypted = 1 WHERE name = 'watchlist'; DROP TABLE box_watchlist",
       Kind::databaseRecovered, 2},
      {"the vault marked plain",
       "UPDATE box_markers SET encrypted = 0 WHERE name = 'secrets_vault'",
       Kind::databaseRecovered, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    QDir(boxFolder()).removeRecursively();
    // Preferences are removed and reloaded too, so each case starts with no stored state at all.
    QFile::remove(prefsFile());
    prefs_ = PreferenceStore::load(prefsFile());
    AppStorage& storage = start();
    for (int n = 0; n < 5; ++n)
      runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_%1").arg(n))));
    runTask(storage.library().saveProgress(progressOf(QStringLiteral("vod_7"))));
    runTask(storage.library().saveProgress(progressOf(QStringLiteral("vod_8"))));
    runTask(storage.profiles().setParentalPin(QStringLiteral("8642")));
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Each statement changes exactly one row. For the drop case sqlite3_changes still reports the
    // UPDATE, since DROP TABLE is not counted as a row change.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    AppStorage* run = nullptr;
    // The start must not throw on tampered data; it reports it through a notice.
    ASSERT_NO_THROW(run = &restart());
    const QList<StorageNotices::Notice> raised = notices();
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(raised[0].kind, c.told);
    if (c.told == Kind::valuesLeftOut) {
      // Only the history box is named as read in part.
      EXPECT_EQ(raised[0].partlyLost, QStringList{QStringLiteral("watch_history")});
    }
    EXPECT_EQ(run->library().getFavorites().size(), 5);
    const QList<WatchProgress> history = run->library().getHistory();
    ASSERT_EQ(history.size(), c.historyKept);
    for (const WatchProgress& p : history) EXPECT_EQ(p.streamUrl, progressOf(p.id).streamUrl);
    EXPECT_TRUE(runTask(run->profiles().parentalPinMatches(QStringLiteral("8642"))));
    // The history box stays sealed even when its marker was set to plain.
    EXPECT_TRUE(BoxStore::instance().box(QStringLiteral("watch_history"))->isEncrypted());
    EXPECT_FALSE(filesOnDisk().contains("s.example"));
    // Told once: the next start opens the file as this one left it.
    restart();
    EXPECT_TRUE(notices().isEmpty());
  }
}

// A changed marker sends the start to recover the file; plain values damaged beside it (a
// setting's few bytes, a favourite's) are no sign that their boxes were sealed. They are told as
// read in part, and everything else is kept: the recovered start opens, and so does the next.
TEST_F(StorageFailureTest, DamagedPlainValuesBesideAChangedMarkerAreToldAndTheRestKept) {
  AppStorage& storage = start();
  for (int n = 0; n < 5; ++n)
    runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_%1").arg(n))));
  runTask(storage.library().saveProgress(progressOf(QStringLiteral("vod_7"))));
  runTask(storage.settings().setSetting(QStringLiteral("hide_adult"), true));
  runTask(storage.profiles().setParentalPin(QStringLiteral("8642")));
  storage_.reset();
  runTask(BoxStore::instance().closeAll());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile().toUtf8().constData(), &db), SQLITE_OK);
  // Three changes at once: the vault's marker flipped to plain, the settings box's only value
  // altered and one favourite altered.
  for (const char* sql : {
           "UPDATE box_markers SET encrypted = 0 WHERE name = 'secrets_vault'",
           // The settings box's one value: two of its four bytes changed.
           "UPDATE box_settings_box SET v = X'7420DB65' WHERE k = 'hide_adult'",
           // Sixteen bytes of one favourite changed.
           "UPDATE box_favorites SET v = substr(v, 1, 4) || X'00FF10EE20DD30CC40BB50AA60997088' || "
           "substr(v, 21) WHERE rowid = 1",
       }) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    EXPECT_EQ(sqlite3_changes(db), 1) << sql;
  }
  sqlite3_close(db);

  AppStorage* run = nullptr;
  ASSERT_NO_THROW(run = &restart());
  const QList<StorageNotices::Notice> raised = notices();
  ASSERT_EQ(raised.size(), 1);
  EXPECT_EQ(raised[0].kind, Kind::databaseRecovered);
  // Lost and partly lost are merged and sorted, so either list and any order pass as long as
  // exactly favorites and settings_box are named.
  QStringList partly = raised[0].partlyLost + raised[0].lost;
  partly.sort();
  EXPECT_EQ(partly, (QStringList{QStringLiteral("favorites"), QStringLiteral("settings_box")}));
  // The altered favourite is left out and the other four are kept.
  EXPECT_EQ(run->library().getFavorites().size(), 4);
  EXPECT_EQ(run->library().getHistory().size(), 1);
  EXPECT_TRUE(runTask(run->profiles().parentalPinMatches(QStringLiteral("8642"))));
  EXPECT_FALSE(run->settings().getSetting<bool>(QStringLiteral("hide_adult")).has_value());
  // Damaged plain values must not make the settings box count as sealed.
  EXPECT_FALSE(BoxStore::instance().box(QStringLiteral("settings_box"))->isEncrypted());
  // Told once: the next start opens the file as this one left it.
  run = &restart();
  EXPECT_TRUE(notices().isEmpty());
  EXPECT_EQ(run->library().getFavorites().size(), 4);
}

TEST_F(StorageFailureTest, ADamagedPreferencesFileIsKeptAsideAndTheLastGoodCopyRead) {
  struct Case {
    const char* name;
    QByteArray content;
    // Whether the ".bak" copy is kept before the damage is written.
    bool copyLeft;
  };
  const Case cases[] = {
      {"empty, with a good copy", QByteArray(), true},
      {"cut short, with a good copy", QByteArray(R"({"locale":"de","accent_in)"), true},
      {"garbage, nothing else", QByteArray("\x01\x02 not json"), false},
  };
  // A preference file of its own, apart from the fixture's prefsFile.
  const QString file = tempPath(QStringLiteral("config/preferences.json"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(tempPath(QStringLiteral("config"))).removeRecursively();
    // Two writes leave the file with p1 and "de", plus the ".bak" copy the first two cases read
    // from.
    auto prefs = PreferenceStore::load(file);
    runTask(prefs->setString(QStringLiteral("active_playlist_id"), QStringLiteral("p1")));
    runTask(prefs->setString(QStringLiteral("locale"), QStringLiteral("de")));
    prefs.reset();
    if (!c.copyLeft) QFile::remove(file + QStringLiteral(".bak"));
    writeBytes(file, c.content);

    auto loaded = PreferenceStore::load(file);
    ASSERT_TRUE(loaded->recovery().has_value());
    EXPECT_EQ(loaded->recovery()->fromCopy, c.copyLeft);
    EXPECT_EQ(bytesOf(loaded->recovery()->setAside), c.content);
    // p1 comes back only from the copy. With no copy nothing is read.
    EXPECT_EQ(loaded->getString(QStringLiteral("active_playlist_id")),
              c.copyLeft ? std::optional<QString>(QStringLiteral("p1")) : std::nullopt);

    // Writing on never touches the damaged file, and the next start finds nothing wrong.
    runTask(loaded->setString(QStringLiteral("locale"), QStringLiteral("en")));
    runTask(loaded->setString(QStringLiteral("locale"), QStringLiteral("ar")));
    EXPECT_EQ(bytesOf(loaded->recovery()->setAside), c.content);
    auto next = PreferenceStore::load(file);
    EXPECT_FALSE(next->recovery().has_value());
    EXPECT_EQ(next->getString(QStringLiteral("locale")), QStringLiteral("ar"));
  }
}

TEST_F(StorageFailureTest, ARecoveredPreferencesFileIsToldOnceThroughTheNotices) {
  // A cut-off JSON value, and no copy made by this test, so recovery cannot read from a copy.
  writeBytes(prefsFile(), "{\"playlists_local\":");
  prefs_ = PreferenceStore::load(prefsFile());
  start();
  const QList<StorageNotices::Notice> raised = notices();
  ASSERT_EQ(raised.size(), 1);
  EXPECT_EQ(raised[0].kind, Kind::preferencesRecovered);
  EXPECT_FALSE(raised[0].fromCopy);
  restart();
  // The notice is raised once. The next start finds a sound file.
  EXPECT_TRUE(notices().isEmpty());
}

// ---- no persistent vault

TEST_F(StorageFailureTest, WithoutAPersistentVaultNoPasswordReachesAFile) {
  // Every write to the secrets store fails, so secrets cannot persist beyond this run.
  secrets_->setWriteFails(true);
  AppStorage& storage = start();
  ASSERT_FALSE(storage.profiles().secretsPersistent());
  PlaylistProfile xtream = m3uUrlProfile(QStringLiteral("x1"));
  xtream.type = PlaylistType::xtream;
  xtream.host = QStringLiteral("http://panel.example:8080");
  xtream.username = QStringLiteral("user");
  xtream.password = QStringLiteral("Zq7pass");
  // The password appears inside the list URL's query as well as in its own field.
  xtream.m3uUrl = QStringLiteral(
      "http://panel.example:8080/get.php?username=user&password=Zq7pass&type=m3u_plus");
  runTask(storage.profiles().savePlaylists({xtream}));
  runTask(storage.profiles().setActivePlaylistId(QStringLiteral("x1")));

  WatchProgress watched;
  watched.id = QStringLiteral("live_1000");
  watched.title = QStringLiteral("News");
  watched.updatedAt = DateTime::utc(2025, 1, 1);
  watched.streamId = QStringLiteral("1000");
  watched.streamUrl = QStringLiteral("http://panel.example:8080/live/user/Zq7pass/1000.ts");
  runTask(storage.library().saveProgress(watched));

  CatalogSnapshot exported = catalogOf(QStringLiteral("x1"), 3);
  // The catalogue also carries the password inside a stream URL.
  exported.liveStreams[0].streamUrl = QStringLiteral("http://panel.example:8080/user/Zq7pass/1");
  runTask(storage.catalogCache().saveCatalog(exported));

  // This run still has everything.
  const QList<PlaylistProfile> now = runTask(storage.profiles().loadPlaylists());
  ASSERT_EQ(now.size(), 1);
  EXPECT_EQ(now[0].password, QStringLiteral("Zq7pass"));
  EXPECT_EQ(now[0].m3uUrl, xtream.m3uUrl);
  EXPECT_EQ(storage.catalogCache().loadCatalog(QStringLiteral("x1")), exported);
  ASSERT_EQ(storage.library().getHistory().size(), 1);
  EXPECT_EQ(storage.library().getHistory()[0].streamId, QStringLiteral("1000"));

  // After everything is closed, no data file and no preference copy may hold the password.
  storage_.reset();
  runTask(BoxStore::instance().closeAll());
  EXPECT_FALSE(filesOnDisk().contains("Zq7pass"));
  EXPECT_FALSE(bytesOf(prefsFile() + QStringLiteral(".bak")).contains("Zq7pass"));

  // The next run asks again: the profile is there without its password.
  AppStorage& next = restart();
  const QList<PlaylistProfile> later = runTask(next.profiles().loadPlaylists());
  ASSERT_EQ(later.size(), 1);
  EXPECT_TRUE(ProfileStore::lacksPassword(later[0]));
  // The password parameter is emptied and the rest of the URL is kept.
  EXPECT_EQ(later[0].m3uUrl, QStringLiteral(
      "http://panel.example:8080/get.php?username=user&password=&type=m3u_plus"));
  EXPECT_EQ(next.library().getHistory().size(), 1);
}

TEST_F(StorageFailureTest, APasswordAnOlderRunLeftInTheListLeavesTheFileAtStart) {
  // A stored list with a password inside its URL, as an earlier run could have left it, while the
  // vault cannot be written.
  runTask(prefs_->setBool(QStringLiteral("secrets_migrated_v1"), true));
  runTask(prefs_->setString(
      QStringLiteral("playlists_local"),
      QStringLiteral(R"([{"id":"m","name":"M3U","type":"m3uUrl","password":null,)"
                     R"("m3uUrl":"http://h.example/get.php?username=u&password=Older9"}])")));
  secrets_->setWriteFails(true);
  AppStorage& storage = start();
  // This run still plays it; the file no longer holds it.
  EXPECT_EQ(runTask(storage.profiles().loadPlaylists())[0].m3uUrl,
            QStringLiteral("http://h.example/get.php?username=u&password=Older9"));
  // After start the URL still plays in memory, but neither the preference file nor its copy holds
  // the password.
  EXPECT_FALSE(bytesOf(prefsFile()).contains("Older9"));
  EXPECT_FALSE(bytesOf(prefsFile() + QStringLiteral(".bak")).contains("Older9"));
}

TEST_F(StorageFailureTest, TheDataFilesAndTheirFoldersAreTheOwnersOnly) {
  AppStorage& storage = start();
  runTask(storage.library().toggleFavorite(storedFavorite(QStringLiteral("live_1"))));
  runTask(storage.settings().writeSetting(settings::accentIndex, 2));
  // All group and other bits. None may be set on any data file or the box folder.
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  // The log exists because the storage is still open when permissions are read.
  for (const QString& path : {prefsFile(), dbFile(), walFile(), boxFolder()}) {
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions()) << path.toStdString();
  }
}
