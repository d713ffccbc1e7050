// The box database file as a failing disk, another program or a hand leaves it: damaged pages,
// a cut file, a tampered table of contents (box_markers), cut or tampered sealed values. The start
// never fails and never crashes on it; a sealed value never opens to anything but what was
// sealed; the PIN opens to its own PIN alone; whatever sealed data is missing afterwards is told
// in a notice; and the next start finds a file it opens as it is.
//
// The input is a list of changes made to a database the harness filled once: each starts with a
// byte that says what it changes (see `tamper` and `damage`).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "core/utils/date_time.h"
#include "fuzz_support.h"
#include "models/favorite_entry.h"
#include "models/watch_progress.h"
#include "run_task.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/library_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "storage/settings_store.h"
#include "storage/storage_notices.h"

using namespace orvane;

namespace {

constexpr int kFavorites = 12;
constexpr int kChannels = 150;
const QString kPin = QStringLiteral("8642");
// The boxes whose values are sealed, as the start leaves them.
const QStringList kSealedBoxes = {QStringLiteral("secrets_vault"),
                                  QStringLiteral("watch_history"),
                                  QStringLiteral("catalog_cache")};

// In memory where the system has such a folder: each input writes and opens a database anew.
QString tempRoot() {
  const QString shm = QStringLiteral("/dev/shm");
  return QFileInfo(shm).isWritable() ? shm + QStringLiteral("/orvane-box-fuzz-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/orvane-box-fuzz-XXXXXX");
}

struct Template {
  QTemporaryDir root{tempRoot()};
  QByteArray database;
  QByteArray prefs;
  QHash<QString, QString> secrets;
  QStringList tables;  // the box tables, in the order the changes name them
};
Template* filled = nullptr;

QString runFolder() { return filled->root.filePath(QStringLiteral("run")); }
QString boxFolder() { return runFolder() + QStringLiteral("/boxes"); }
QString dbFile() { return boxFolder() + QStringLiteral("/boxes.sqlite3"); }
QString prefsFile() { return runFolder() + QStringLiteral("/prefs.json"); }

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    std::abort();
}

WatchProgress progressOf(int n) {
  WatchProgress p;
  p.id = QStringLiteral("vod_%1").arg(n);
  p.title = QStringLiteral("A film %1").arg(n);
  p.streamUrl = QStringLiteral("http://s.example/movie/viewer/pw/%1.mp4").arg(n);
  return p;
}

CatalogSnapshot catalogue() {
  CatalogSnapshot c = CatalogSnapshot::empty();
  c.playlistId = QStringLiteral("p1");
  for (int n = 0; n < kChannels; ++n) {
    MediaItem item;
    item.id = QStringLiteral("live_%1").arg(n);
    item.name = QStringLiteral("Channel %1 with a name long enough to take room").arg(n);
    item.type = ContentType::live;
    item.streamUrl = QStringLiteral("http://s.example/live/viewer/pw/%1.ts").arg(n);
    c.liveStreams.append(item);
  }
  return c;
}

struct Run {
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<AppStorage> storage;
  QList<StorageNotices::Notice> notices;

  std::string failure;  // why the start failed

  // A start as the app makes it; false when it failed.
  bool start() {
    for (auto it = filled->secrets.cbegin(); it != filled->secrets.cend(); ++it)
      secrets->setEntry(it.key(), it.value());
    storage = std::make_shared<AppStorage>(PreferenceStore::load(prefsFile()), secrets,
                                           boxFolder());
    try {
      testkit::runTask(storage->init());
    } catch (const AppException& e) {
      failure = e.what();
      return false;
    } catch (const BoxException& e) {
      failure = e.what();
      return false;
    }
    notices = storage->notices().takePending();
    return true;
  }
  ~Run() {
    storage.reset();
    testkit::runTask(BoxStore::instance().closeAll());
  }
};

void fill() {
  QDir().mkpath(runFolder());
  Run run;
  if (!run.start()) std::abort();
  AppStorage& s = *run.storage;
  for (int n = 0; n < kFavorites; ++n) {
    testkit::runTask(s.library().toggleFavorite(
        FavoriteEntry{QStringLiteral("live_%1").arg(n), ContentType::live,
                      DateTime::utc(2025, 3, 1), std::nullopt, QStringLiteral("p1")}));
  }
  testkit::runTask(s.library().saveProgress(progressOf(1)));
  testkit::runTask(s.library().saveProgress(progressOf(2)));
  testkit::runTask(s.settings().setSetting(QStringLiteral("hide_adult"), true));
  testkit::runTask(s.profiles().setParentalPin(kPin));
  testkit::runTask(s.catalogCache().saveCatalog(catalogue()));
  filled->secrets = run.secrets->entries();
  run.storage.reset();
  testkit::runTask(BoxStore::instance().closeAll());  // the log is folded into the file
  filled->database = bytesOf(dbFile());
  filled->prefs = bytesOf(prefsFile());
  sqlite3* db = nullptr;
  sqlite3_open_v2(dbFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    filled->tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (filled->database.isEmpty() || filled->tables.size() < 5) std::abort();
}

// Reads the changes one at a time.
class Changes {
 public:
  Changes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool atEnd() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  quint32 number() { return quint32(byte()) | quint32(byte()) << 8 | quint32(byte()) << 16; }
  QByteArray bytes(int most) {
    const int n = std::min<int>(byte() % (most + 1), int(size_ - std::min(at_, size_)));
    QByteArray out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += size_t(n);
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void sql(sqlite3* db, const QString& statement, const QByteArray& blob = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
    if (statement.contains(u'?')) sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()),
                                                    SQLITE_TRANSIENT);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
}

// A change another program could make through SQLite: of the table of contents, of a row's
// kind, or of a stored (maybe sealed) value.
void tamper(sqlite3* db, Changes& in) {
  const QString table = QStringLiteral("\"%1\"").arg(filled->tables[in.byte() % filled->tables.size()]);
  const QString row = QString::number(1 + in.byte() % 16);
  switch (in.byte() % 8) {
    case 0:
      sql(db, QStringLiteral("UPDATE box_markers SET encrypted = 1 - encrypted WHERE rowid = ") + row);
      break;
    case 1:
      sql(db, QStringLiteral("UPDATE box_markers SET name = ? WHERE rowid = ") + row, in.bytes(12));
      break;
    case 2:
      sql(db, QStringLiteral("DELETE FROM box_markers WHERE rowid = ") + row);
      break;
    case 3:
      sql(db, QStringLiteral("INSERT OR REPLACE INTO box_markers VALUES (CAST(? AS TEXT), %1)")
                  .arg(in.byte() % 3),
          in.bytes(12));
      break;
    case 4:  // a value cut short
      sql(db, QStringLiteral("UPDATE %1 SET v = substr(v, 1, %2) WHERE rowid = %3")
                  .arg(table).arg(in.number() % 4096).arg(row));
      break;
    case 5: {  // bytes of a value changed
      const QString from = QString::number(1 + in.number() % 4096);
      sql(db, QStringLiteral("UPDATE %1 SET v = substr(v, 1, %2 - 1) || ? || substr(v, %2 + 4) "
                             "WHERE rowid = %3").arg(table, from, row),
          in.bytes(4));
      break;
    }
    case 6:
      sql(db, QStringLiteral("UPDATE %1 SET kind = %2 WHERE rowid = %3")
                  .arg(table).arg(int(in.byte()) - 128).arg(row));
      break;
    case 7:
      sql(db, QStringLiteral("DROP TABLE %1").arg(table));
      break;
  }
}

// A change of the file's bytes as a failing disk makes it: a page's bytes changed, or the file
// cut.
void damage(QByteArray& file, Changes& in) {
  if (file.isEmpty()) return;
  if (in.byte() % 4 == 0) {
    file.truncate(qsizetype(in.number()) % file.size());
    return;
  }
  const qsizetype at = qsizetype(in.number()) % file.size();
  const QByteArray with = in.bytes(16);
  for (qsizetype i = 0; i < with.size() && at + i < file.size(); ++i) file[at + i] = with[i];
}

QStringList lostOrPart(const QList<StorageNotices::Notice>& notices, bool* nothingRead) {
  QStringList out;
  *nothingRead = false;
  for (const auto& n : notices) {
    if (n.kind != StorageNotices::Notice::Kind::databaseRecovered) continue;
    *nothingRead = *nothingRead || n.nothingRead;
    out << n.lost << n.partlyLost;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Template once;
  filled = &once;
  // Nothing of the run reaches the viewer's own folders.
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    qputenv(name, filled->root.path().toUtf8());
  fuzz::startQt();
  fill();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  QDir(runFolder()).removeRecursively();
  QDir().mkpath(boxFolder());
  writeBytes(prefsFile(), filled->prefs);
  writeBytes(dbFile(), filled->database);

  Changes in(data, size);
  QByteArray file;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    while (!in.atEnd()) {
      const uint8_t what = in.byte();
      if (what & 1) break;  // the rest changes bytes
      tamper(db, in);
    }
    sqlite3_close(db);
    QFile::remove(dbFile() + QStringLiteral("-wal"));  // folded in on close
    QFile::remove(dbFile() + QStringLiteral("-shm"));
    file = bytesOf(dbFile());
  }
  while (!in.atEnd() && !file.isEmpty()) damage(file, in);
  writeBytes(dbFile(), file);

  Run run;
  fuzz::expectTrue("the start failed on a damaged box database", run.start(), run.failure);
  AppStorage& s = *run.storage;
  bool nothingRead = false;
  const QStringList told = lostOrPart(run.notices, &nothingRead);
  const auto toldOf = [&](const char* box) {
    return nothingRead || told.contains(QString::fromLatin1(box));
  };

  // The PIN opens to itself alone, or its loss is told; a tampered record never opens to another.
  const bool pinOpens = testkit::runTask(s.profiles().parentalPinMatches(kPin));
  fuzz::expectTrue("the PIN was lost without a notice", pinOpens || toldOf("secrets_vault") ||
                                                            !run.notices.isEmpty());
  fuzz::expectTrue("the PIN opens to another PIN",
                   !testkit::runTask(s.profiles().parentalPinMatches(QStringLiteral("0000"))));

  // Sealed history entries open to what was sealed, or are missing with a notice.
  const QList<WatchProgress> history = s.library().getHistory();
  for (const WatchProgress& p : history) {
    const bool known =
        p.streamUrl == progressOf(1).streamUrl || p.streamUrl == progressOf(2).streamUrl;
    fuzz::expectTrue("a history entry opened to something never sealed", known,
                     fuzz::utf8(p.streamUrl.value_or(QString())));
  }
  if (history.size() < 2)
    fuzz::expectTrue("history entries lost without a notice", toldOf("watch_history") ||
                                                                 !run.notices.isEmpty());

  // The catalogue is the one cached, or none (it is fetched again).
  std::optional<CatalogSnapshot> cached;
  try {
    cached = testkit::runTask(s.catalogCache().loadCatalogAsync(QStringLiteral("p1")));
  } catch (const AppException&) {
  } catch (const BoxException&) {
  }
  if (cached) {
    fuzz::expectSame("the catalogue opened to another", fuzz::text(*cached),
                     fuzz::text(catalogue()));
  }
  (void)s.library().getFavorites();
  (void)s.settings().getSetting<bool>(QStringLiteral("hide_adult"));

  // The next start opens the file as this one left it.
  run.storage.reset();
  testkit::runTask(BoxStore::instance().closeAll());
  // (Damage the first start did not touch, found when the catalogue was read, is recovered now.)
  const auto recovers = [](const QList<StorageNotices::Notice>& notices) {
    for (const auto& n : notices)
      if (n.kind == StorageNotices::Notice::Kind::databaseRecovered) return true;
    return false;
  };
  Run again;
  fuzz::expectTrue("the start after a recovery failed", again.start(), again.failure);
  if (recovers(run.notices))
    fuzz::expectTrue("the recovered database is recovered again", !recovers(again.notices));
  return 0;
}
