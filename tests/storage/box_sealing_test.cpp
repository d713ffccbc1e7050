#include "storage/app_storage.h"
#include "storage/box_sealing.h"
#include "storage/catalog_cache.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"

#include <QDir>

#include <sqlite3.h>

#include "app_storage_fixture.h"
#include "storage/box_exception.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

namespace {

// The account inside every stream URL below; it must never reach the disk while the vault
// persists.
constexpr const char* kAccount = "alice/s3cret-pass";

QString streamUrl(const char* path, int n) {
  return QStringLiteral("http://127.0.0.1:9/%1/%2/%3.ts")
      .arg(QLatin1String(path), QLatin1String(kAccount))
      .arg(n);
}

WatchProgress watched(int n) {
  WatchProgress p;
  p.id = QStringLiteral("vod_%1").arg(n);
  p.type = ContentType::vod;
  p.title = QStringLiteral("Test film %1").arg(n);
  p.positionMs = 1000 * n;
  p.durationMs = 5400000;
  p.updatedAt = DateTime::utc(2024, 3, 1).addSeconds(n);
  p.streamUrl = streamUrl("movie", n);
  return p;
}

CatalogSnapshot catalogue(const QString& playlistId, int channels) {
  CatalogSnapshot s;
  s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("News"), std::nullopt}};
  for (int i = 0; i < channels; ++i) {
    MediaItem m;
    m.id = QStringLiteral("live_%1").arg(i);
    m.name = QStringLiteral("Channel %1").arg(i);
    m.type = ContentType::live;
    m.streamId = QString::number(i);
    m.categoryId = QStringLiteral("1");
    m.streamUrl = streamUrl("live", 1000 + i);
    s.liveStreams.append(m);
  }
  s.fetchedAt = DateTime::utc(2024, 5, 1, 12);
  s.playlistId = playlistId;
  return s;
}

const QString kProfile = QStringLiteral("p1");
const QString kHistoryBox = QStringLiteral("watch_history");
const QString kCatalogBox = QStringLiteral("catalog_cache");

class SealedBoxesTest : public AppStorageTest {
 protected:
  // What an older version left: both boxes plain, the history three entries long, the catalogue
  // under the latest key and its profile's key.
  void writePlainBoxes() {
    withBoxStore([this](BoxStore& store) {
      auto history = runTask(store.openBox(kHistoryBox));
      for (int n = 1; n <= 3; ++n) runTask(history->put(watched(n).id, watched(n).toJson()));
      auto catalog = runTask(store.openLazyBox(kCatalogBox));
      const std::string text = catalogue_.toJsonText();
      runTask(catalog->put(QStringLiteral("snapshot"), boost::json::string(text)));
      runTask(catalog->put(QStringLiteral("snap_p1"), boost::json::string(text)));
    });
    ASSERT_TRUE(filesOnDisk().contains(kAccount));
  }

  QList<WatchProgress> history() const {
    return {watched(3), watched(2), watched(1)};  // newest first
  }

  void expectEverythingReads(AppStorage& storage) {
    EXPECT_EQ(storage.library().getHistory(), history());
    EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(kProfile)), catalogue_);
  }

  bool sealedOnDisk(const QString& box) {
    return runTask(BoxStore::instance().isEncryptedOnDisk(box)).value_or(false);
  }

  // Changes the box file directly, as another program (or a failing disk) would.
  void onDatabase(const char* sql) {
    sqlite3* db = nullptr;
    const QByteArray path = (boxFolder() + QStringLiteral("/boxes.sqlite3")).toUtf8();
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  // A large catalogue, so its text spans many pages of the file.
  const CatalogSnapshot catalogue_ = catalogue(kProfile, 400);
};

}  // namespace

TEST_F(SealedBoxesTest, PlainHistoryAndCatalogueAreSealedOnUpgradeAndReadTheSame) {
  writePlainBoxes();
  AppStorage& storage = start();
  ASSERT_TRUE(storage.profiles().secretsPersistent());
  EXPECT_TRUE(sealedOnDisk(kHistoryBox));
  EXPECT_TRUE(sealedOnDisk(kCatalogBox));
  expectEverythingReads(storage);
  // Neither the values nor what they replaced: no account anywhere in the files.
  EXPECT_FALSE(filesOnDisk().contains(kAccount));

  // Later starts open them sealed; new values are sealed as they are written.
  AppStorage& again = restart();
  expectEverythingReads(again);
  WatchProgress fourth = watched(4);
  runTask(again.library().saveProgress(fourth));
  CatalogSnapshot other = catalogue(QStringLiteral("p2"), 3);
  runTask(again.catalogCache().saveCatalog(other));
  AppStorage& third = restart();
  EXPECT_EQ(third.library().getHistory().first(), fourth);
  EXPECT_EQ(runTask(third.catalogCache().loadCatalogAsync(QStringLiteral("p2"))), other);
  EXPECT_EQ(runTask(third.catalogCache().loadCatalogAsync(kProfile)), catalogue_);
  storage_.reset();
  runTask(BoxStore::instance().closeAll());
  EXPECT_FALSE(filesOnDisk().contains(kAccount));
}

TEST_F(SealedBoxesTest, AFailureWhileSealingLeavesTheBoxPlainAndWhole) {
  // The file refuses a write part-way through the box: after the first values were sealed.
  const struct {
    const char* box;
    const char* trigger;
  } cases[] = {
      {"watch_history",
       "CREATE TRIGGER fail_midway BEFORE UPDATE ON box_watch_history WHEN OLD.k = 'vod_3' "
       "BEGIN SELECT RAISE(ABORT, 'disk failed'); END"},
      {"catalog_cache",
       "CREATE TRIGGER fail_midway BEFORE UPDATE ON box_catalog_cache WHEN OLD.k = 'snap_p1' "
       "BEGIN SELECT RAISE(ABORT, 'disk failed'); END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const QString failing = QString::fromLatin1(c.box);
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    QDir(boxFolder()).removeRecursively();
    writePlainBoxes();
    onDatabase(c.trigger);

    AppStorage& storage = start();
    EXPECT_FALSE(sealedOnDisk(failing));
    expectEverythingReads(storage);
    // The box stays in use as it is; what this run writes is kept.
    runTask(storage.library().saveProgress(watched(4)));
    EXPECT_EQ(restart().library().getHistory().first(), watched(4));
    EXPECT_FALSE(sealedOnDisk(failing));

    // Once the file takes writes again, the next start seals it.
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    onDatabase("DROP TRIGGER fail_midway");
    AppStorage& later = start();
    EXPECT_TRUE(sealedOnDisk(failing));
    EXPECT_EQ(later.library().getHistory().size(), 4);
    EXPECT_EQ(runTask(later.catalogCache().loadCatalogAsync(kProfile)), catalogue_);
    EXPECT_FALSE(filesOnDisk().contains(kAccount));
  }
}

TEST_F(SealedBoxesTest, WithoutAPersistentVaultTheBoxesStayAsTheyAre) {
  // No usable key: the history and the cache are written plain, but no account inside a stream
  // address reaches them, whatever its source (here no profile holds the password at all).
  secrets_->setReadFails(true);
  AppStorage& memoryOnly = start();
  ASSERT_FALSE(memoryOnly.profiles().secretsPersistent());
  for (int n = 1; n <= 3; ++n) runTask(memoryOnly.library().saveProgress(watched(n)));
  runTask(memoryOnly.catalogCache().saveCatalog(catalogue_));
  EXPECT_FALSE(sealedOnDisk(kHistoryBox));
  EXPECT_FALSE(sealedOnDisk(kCatalogBox));
  // This run still has the catalogue; the disk has neither it nor any copy of the account.
  EXPECT_EQ(runTask(memoryOnly.catalogCache().loadCatalogAsync(kProfile)), catalogue_);
  EXPECT_FALSE(filesOnDisk().contains(kAccount));
  AppStorage& plainAgain = restart();
  EXPECT_EQ(runTask(plainAgain.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  QList<WatchProgress> withoutAddresses = history();
  for (WatchProgress& p : withoutAddresses) p.streamUrl.reset();  // resumed by id and catalogue
  EXPECT_EQ(plainAgain.library().getHistory(), withoutAddresses);
  // Addresses without an account are kept as they are.
  CatalogSnapshot plain = catalogue(kProfile, 3);
  for (MediaItem& m : plain.liveStreams)
    m.streamUrl = QStringLiteral("http://127.0.0.1:9/hls/") + m.id + QStringLiteral("/index.m3u8");
  runTask(plainAgain.catalogCache().saveCatalog(plain));
  EXPECT_EQ(runTask(restart().catalogCache().loadCatalogAsync(kProfile)), plain);

  // A run with the key seals them, and keeps accounts inside them.
  secrets_->setReadFails(false);
  AppStorage& sealed = restart();
  for (int n = 1; n <= 3; ++n) runTask(sealed.library().saveProgress(watched(n)));
  runTask(sealed.catalogCache().saveCatalog(catalogue_));
  expectEverythingReads(restart());
  EXPECT_TRUE(sealedOnDisk(kHistoryBox));
  EXPECT_TRUE(sealedOnDisk(kCatalogBox));

  // Without the key again, the sealed boxes cannot be read: that run starts with neither, keeps
  // what it writes in memory and leaves the disk alone.
  secrets_->setReadFails(true);
  AppStorage& locked = restart();
  EXPECT_TRUE(locked.library().getHistory().isEmpty());
  EXPECT_EQ(runTask(locked.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  runTask(locked.library().saveProgress(watched(9)));
  const CatalogSnapshot other = catalogue(QStringLiteral("p2"), 2);
  runTask(locked.catalogCache().saveCatalog(other));
  EXPECT_EQ(locked.library().getHistory(), QList<WatchProgress>{watched(9)});
  EXPECT_EQ(runTask(locked.catalogCache().loadCatalogAsync(QStringLiteral("p2"))), other);
  EXPECT_FALSE(filesOnDisk().contains(kAccount));

  secrets_->setReadFails(false);
  expectEverythingReads(restart());
}

TEST_F(SealedBoxesTest, AccountsAnOlderVersionLeftUnsealedAreTakenOutAtAStartWithoutTheVault) {
  writePlainBoxes();
  // Beside them, what today's rules keep: a catalogue and an entry whose addresses hold no
  // account.
  CatalogSnapshot plain = catalogue(QStringLiteral("p2"), 3);
  for (MediaItem& m : plain.liveStreams)
    m.streamUrl = QStringLiteral("http://127.0.0.1:9/hls/") + m.id + QStringLiteral("/index.m3u8");
  WatchProgress open = watched(7);
  open.streamUrl = QStringLiteral("http://127.0.0.1:9/vod/7.mp4");
  withBoxStore([&](BoxStore& store) {
    auto catalog = runTask(store.openLazyBox(kCatalogBox));
    runTask(catalog->put(QStringLiteral("snap_p2"), boost::json::string(plain.toJsonText())));
    auto history = runTask(store.openBox(kHistoryBox));
    runTask(history->put(open.id, open.toJson()));
  });

  secrets_->setReadFails(true);
  AppStorage& storage = start();
  ASSERT_FALSE(storage.profiles().secretsPersistent());
  EXPECT_FALSE(sealedOnDisk(kCatalogBox));
  // Gone from the disk, the file's free pages and its log included: fetched again instead.
  EXPECT_FALSE(filesOnDisk().contains(kAccount));
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(QStringLiteral("p2"))), plain);
  QList<WatchProgress> expected{open};
  for (WatchProgress p : history()) {
    p.streamUrl.reset();  // resumed by id and catalogue
    expected.append(p);
  }
  EXPECT_EQ(storage.library().getHistory(), expected);

  AppStorage& again = restart();
  EXPECT_EQ(runTask(again.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  EXPECT_EQ(runTask(again.catalogCache().loadCatalogAsync(QStringLiteral("p2"))), plain);
  EXPECT_EQ(again.library().getHistory(), expected);
}

TEST_F(SealedBoxesTest, ARefusedSaveRemovesTheCopyItWouldHaveReplaced) {
  secrets_->setReadFails(true);
  AppStorage& storage = start();
  CatalogSnapshot plain = catalogue(kProfile, 3);
  for (MediaItem& m : plain.liveStreams)
    m.streamUrl = QStringLiteral("http://127.0.0.1:9/hls/") + m.id + QStringLiteral("/index.m3u8");
  const CatalogSnapshot other = [] {
    CatalogSnapshot s = catalogue(QStringLiteral("p2"), 2);
    for (MediaItem& m : s.liveStreams) m.streamUrl = QStringLiteral("http://127.0.0.1:9/") + m.id;
    return s;
  }();
  runTask(storage.catalogCache().saveCatalog(other));
  runTask(storage.catalogCache().saveCatalog(plain));
  ASSERT_EQ(runTask(restart().catalogCache().loadCatalogAsync(kProfile)), plain);

  // The same profile's list now holds accounts: this run keeps it in memory, and no older copy
  // is read in its place at the next start.
  runTask(storage_->catalogCache().saveCatalog(catalogue_));
  EXPECT_EQ(runTask(storage_->catalogCache().loadCatalogAsync(kProfile)), catalogue_);
  AppStorage& next = restart();
  EXPECT_EQ(runTask(next.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  EXPECT_EQ(runTask(next.catalogCache().loadCatalogAsync(std::nullopt)), std::nullopt);
  // Another profile's own copy is not the one that save would have replaced.
  EXPECT_EQ(runTask(next.catalogCache().loadCatalogAsync(QStringLiteral("p2"))), other);
  EXPECT_FALSE(filesOnDisk().contains(kAccount));
}

TEST_F(SealedBoxesTest, BoxesSealedUnderAKeyThatIsGoneStartEmpty) {
  writePlainBoxes();
  start();
  // The secret store now holds another key: nothing sealed before can be opened.
  secrets_->setEntry(QString::fromLatin1(ProfileStore::kSecretsKeyEntry),
                     QString::fromLatin1(QByteArray(32, 'n').toBase64()));
  AppStorage& storage = restart();
  EXPECT_TRUE(storage.library().getHistory().isEmpty());
  EXPECT_EQ(runTask(storage.catalogCache().loadCatalogAsync(kProfile)), std::nullopt);
  runTask(storage.library().saveProgress(watched(5)));
  runTask(storage.catalogCache().saveCatalog(catalogue_));
  AppStorage& again = restart();
  EXPECT_EQ(again.library().getHistory(), QList<WatchProgress>{watched(5)});
  EXPECT_EQ(runTask(again.catalogCache().loadCatalogAsync(kProfile)), catalogue_);
}

TEST(UnkeptSecrets, FoundWhereAnAddressCarriesThemAndNowhereElse) {
  const QStringList secrets{QStringLiteral("Zq7pass"), QStringLiteral("p@ss w")};
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"http://h:8080/live/user/Zq7pass/1000.ts", true},
      {"http://h:8080/user/Zq7pass/1000", true},
      {"http://h/get.php?username=u&password=Zq7pass&type=m3u", true},
      {R"({"streamUrl":"http://h/list?password=Zq7pass"})", true},
      {"http://u:Zq7pass@h/list.m3u", true},
      {"http://h/get.php?username=u&password=p%40ss%20w", true},  // as an address encodes it
      {"http://h/live/user/Zq7pass2/1000.ts", false},             // another password
      {"http://h/live/user/xZq7pass/1000.ts", false},
      {"Zq7pass in a title", false},
      {"http://h/get.php?username=u&password=Zq7passes", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoxSealing::holdsSecret(c.text, secrets), c.holds) << c.text;
  EXPECT_FALSE(BoxSealing::holdsSecret("http://h/live/u/Zq7pass/1.ts", {}));
}
