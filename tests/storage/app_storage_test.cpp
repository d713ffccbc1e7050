/*
 * Checks AppStorage start-up against real files through the AppStorageTest fixture: the progress
 * marks init reports, which boxes the shared BoxStore holds open afterwards and in which form, how
 * a start takes over boxes already open in the process, and the permissions left on its folders.
 * Every test relies on BoxStore::instance() being one registry for the whole process, so boxes
 * opened before start() are the very ones AppStorage finds, and the fixture closes them all
 * between tests.
 */
#include "storage/app_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app_storage_fixture.h"

using namespace orvane;
using orvane::testing::AppStorageTest;
using testkit::runTask;

// ---- start

TEST_F(AppStorageTest, CleanStartReportsEveryMarkInOrderAndDropsTheOlderBox) {
  // The older box is written and closed before any AppStorage exists, so start() meets it only on
  // disk.
  withBoxStore([](BoxStore& store) {
    auto older = runTask(store.openBox(QStringLiteral("channel_lists_v1")));
    runTask(older->put(QStringLiteral("list"), boost::json::array{1, 2}));
  });
  std::vector<double> marks;
  start([&marks](double f) { marks.push_back(f); });
  // Exact equality: ten marks rising to 1.0, so adding, dropping or reordering an init step
  // changes this list.
  EXPECT_EQ(marks,
            (std::vector<double>{0.08, 0.18, 0.32, 0.42, 0.52, 0.64, 0.76, 0.86, 0.94, 1.0}));

  BoxStore& store = BoxStore::instance();
  for (const char* name :
       {"favorites", "watchlist", "watch_history", "epg_cache", "settings_box", "secrets_vault"}) {
    // box() is expected to throw for a name not open in the plain form; the streamed name shows
    // which one failed.
    EXPECT_NO_THROW(store.box(QString::fromLatin1(name))) << name;
  }
  // The catalogue is expected in the lazy form only; asking for it as a plain box would throw.
  EXPECT_NO_THROW(store.lazyBox(QStringLiteral("catalog_cache")));
  EXPECT_TRUE(store.box(QStringLiteral("secrets_vault"))->isEncrypted());
  // Reopened empty: init removed the older box's contents.
  EXPECT_EQ(runTask(store.openBox(QStringLiteral("channel_lists_v1")))->size(), 0);
}

TEST_F(AppStorageTest, LaterStartTakesOverBoxesLeftOpenAndReopensCatalogueLazily) {
  // What a failed attempt leaves behind: boxes open in this process, the catalogue box plain.
  runTask(BoxStore::instance().initFolder(boxFolder()));
  auto favorites = runTask(BoxStore::instance().openBox(QStringLiteral("favorites")));
  auto plainCatalog = runTask(BoxStore::instance().openBox(QStringLiteral("catalog_cache")));
  runTask(plainCatalog->put(QStringLiteral("snapshot"), boost::json::string("{}")));

  start();
  // Pointer equality: init reuses the instance already open rather than opening a second one.
  EXPECT_EQ(BoxStore::instance().box(QStringLiteral("favorites")), favorites);
  // The plain catalogue was closed so the name could be reopened lazily; the value put through it
  // must survive that switch.
  EXPECT_FALSE(plainCatalog->isOpen());
  auto lazy = BoxStore::instance().lazyBox(QStringLiteral("catalog_cache"));
  EXPECT_TRUE(lazy->containsKey(QStringLiteral("snapshot")));

  // And a second start in the same process works on the same boxes.
  storage_.reset();
  start();
  // A second start keeps the same lazy instance instead of closing and reopening it.
  EXPECT_EQ(BoxStore::instance().lazyBox(QStringLiteral("catalog_cache")), lazy);
}

TEST_F(AppStorageTest, TheDataAndConfigFoldersThemselvesAreTheOwnersOnly) {
  const QString data = tempPath(QStringLiteral("data"));
  const QString config = tempPath(QStringLiteral("config"));
  // Group and others start with read and execute, so the test fails unless init actively narrows
  // existing folders.
  const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;  // 755, as made before
  for (const QString& folder : {data, config}) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, open));
  }
  prefs_ = PreferenceStore::load(config + QStringLiteral("/prefs.json"));
  storage_ = std::make_shared<AppStorage>(prefs_, secrets_, data + QStringLiteral("/boxes"));
  runTask(storage_->init());
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // The boxes folder is made by init itself, so it is checked alongside the two folders made here.
  for (const QString& folder : {data, config, QString(data + QStringLiteral("/boxes"))}) {
    // Only the owner's bits (Qt also reports them as the user's).
    const QFile::Permissions others =
        QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    EXPECT_EQ(others, QFile::Permissions()) << folder.toStdString();
    // Besides removing others' bits, the owner must keep read, write and execute, or the folders
    // become unusable.
    EXPECT_EQ(QFileInfo(folder).permissions() & ownerOnly, ownerOnly) << folder.toStdString();
  }
}
