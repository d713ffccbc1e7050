#include "storage/app_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <QCoroTimer>

#include <chrono>

#include "storage/box_exception.h"
#include "storage/box_sealing.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/guide_cache.h"
#include "storage/library_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "storage/secret_store.h"
#include "storage/settings_store.h"
#include "storage/storage_notices.h"
#include "storage/store_helpers.h"
#include "core/utils/log.h"
#include "core/utils/text_rules.h"

namespace orvane {

using namespace std::chrono_literals;
using storehelpers::q;

namespace {

constexpr const char* kOlderChannelListsBox = "channel_lists_v1";

// Lets a frame of the start-up cover paint between steps.
QCoro::Task<void> yieldUi() { co_await QCoro::sleepFor(16ms); }

}  // namespace

QString AppStorage::defaultBoxFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("boxes"));
}

AppStorage::AppStorage(std::shared_ptr<PreferenceStore> prefs,
                       std::shared_ptr<SecretStore> secretStore, QString boxFolder)
    : prefs_(std::move(prefs)),
      secretStore_(std::move(secretStore)),
      boxFolder_(std::move(boxFolder)),
      notices_(std::make_unique<StorageNotices>()) {
  makeStores();
}

AppStorage::~AppStorage() = default;

void AppStorage::ownDataFolder() const {
  // The box folder's own folder is the app's data folder: the owner's only, like everything in it.
  const QString data = QFileInfo(QDir(boxFolder_).absolutePath()).absolutePath();
  if (QDir().mkpath(data))
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void AppStorage::makeStores() {
  sealing_ = std::make_unique<BoxSealing>();
  settings_ = std::make_unique<SettingsStore>(prefs_);
  profiles_ = std::make_unique<ProfileStore>(prefs_, secretStore_);
  library_ = std::make_unique<LibraryStore>(*sealing_, *settings_);
  catalog_ = std::make_unique<CatalogCache>(*sealing_);
  guide_ = std::make_unique<GuideCache>();
  // While the vault lives in memory, its secrets stay out of the boxes too.
  ProfileStore* profiles = profiles_.get();
  sealing_->setUnkeptSecrets([profiles] { return profiles->unkeptSecrets(); });
}

namespace {

void logWriteFailure(const QString& where, const std::exception_ptr& failure) {
  QString why = QStringLiteral("unknown failure");
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    why = QString::fromUtf8(e.what());
  } catch (...) {
    // Of no type that carries a text: logged as an unknown failure.
  }
  qCWarning(lcStorage, "writing %s failed: %s", qUtf8Printable(where), qUtf8Printable(logSafe(why)));
}

}  // namespace

void AppStorage::listenForWriteFailures() {
  const QPointer<StorageNotices> notices(notices_.get());
  BoxStore::instance().setWriteFailureSink(
      [notices](const QString& box, const std::exception_ptr& failure) {
        logWriteFailure(QStringLiteral("box ") + box, failure);
        if (!notices) return;
        StorageNotices::Notice notice;
        // A catalogue that is not saved costs nothing but a download at the next start.
        notice.kind = box == q(CatalogCache::kBoxName)
                          ? StorageNotices::Notice::Kind::catalogNotSaved
                          : StorageNotices::Notice::Kind::changeNotSaved;
        notice.fault = storageFaultOf(failure);
        notices->raise(std::move(notice));
      });
  prefs_->setWriteFailureSink([notices](const std::exception_ptr& failure) {
    logWriteFailure(QStringLiteral("the preferences"), failure);
    if (!notices) return;
    StorageNotices::Notice notice;
    notice.fault = storageFaultOf(failure);
    notices->raise(std::move(notice));
  });
}

QCoro::Task<void> AppStorage::init(std::function<void(double)> onProgress) {
  const std::function<void(double)> mark = [onProgress](double fraction) {
    if (onProgress) onProgress(safeClamp(fraction, 0.0, 1.0));
  };
  listenForWriteFailures();
  (void)BoxStore::instance().takeBoxesReadInPart();  // told by the start that opened them
  if (const auto& recovery = prefs_->recovery()) {
    qCWarning(lcStorage, "the preferences did not read; set aside as %s",
              qUtf8Printable(recovery->setAside));
    StorageNotices::Notice notice;
    notice.kind = StorageNotices::Notice::Kind::preferencesRecovered;
    notice.setAside = recovery->setAside;
    notice.fromCopy = recovery->fromCopy;
    notices_->raise(std::move(notice));
  }
  bool damaged = false;
  try {
    co_await openAll(mark);
  } catch (const BoxException& e) {
    if (e.fault() != StorageFault::damaged) throw;
    damaged = true;
  }
  if (!damaged) {
    raiseLogsSetAside();
    tellValuesLeftOut();
    co_return;
  }
  // The stores of the first try let go of their boxes before the file is set aside.
  makeStores();
  const std::pair<QString, BoxSalvage> replaced =
      co_await BoxStore::instance().replaceDamagedDatabase(boxFolder_);
  qCWarning(lcStorage, "the box database did not open; set aside as %s",
            qUtf8Printable(replaced.first));
  StorageNotices::Notice notice;
  notice.kind = StorageNotices::Notice::Kind::databaseRecovered;
  notice.fault = StorageFault::damaged;
  notice.setAside = replaced.first;
  notice.nothingRead = !replaced.second.markersRead;
  notice.partlyLost = replaced.second.partlyLost;
  notice.lost = replaced.second.lost;
  co_await openAll(mark);
  raiseLogsSetAside();
  notices_->raise(std::move(notice));
  tellValuesLeftOut();
}

void AppStorage::tellValuesLeftOut() {
  const QStringList boxes = BoxStore::instance().takeBoxesReadInPart();
  if (boxes.isEmpty()) return;
  StorageNotices::Notice notice;
  notice.kind = StorageNotices::Notice::Kind::valuesLeftOut;
  notice.fault = StorageFault::damaged;
  notice.partlyLost = boxes;
  notices_->raise(std::move(notice));
}

void AppStorage::raiseLogsSetAside() {
  for (const QString& log : BoxStore::instance().takeLogsSetAside()) {
    qCWarning(lcStorage, "the box database's log did not read; set aside as %s",
              qUtf8Printable(log));
    StorageNotices::Notice notice;
    notice.kind = StorageNotices::Notice::Kind::logSetAside;
    notice.fault = StorageFault::damaged;
    notice.setAside = log;
    notices_->raise(std::move(notice));
  }
}

QCoro::Task<void> AppStorage::openAll(const std::function<void(double)>& mark) {
  co_await yieldUi();
  mark(0.08);
  ownDataFolder();
  co_await BoxStore::instance().initFolder(boxFolder_);
  co_await yieldUi();
  mark(0.18);
  try {
    co_await BoxStore::instance().deleteBoxFromDisk(q(kOlderChannelListsBox));
  } catch (...) {
    // An older box that cannot be removed does not stop the start.
  }
  co_await openBoxes(mark);
  if (sealing_->plainValuesLeftInFile()) {
    // The plain values a box held before it was sealed (or an account an older version left in
    // one) stay in the file's free pages until the file is rebuilt: once, now.
    try {
      co_await settings_->compactFile();
    } catch (...) {
      // The values are sealed either way; a later compaction clears the rest.
    }
  }
  co_await profiles_->moveSecretsIntoVault();
  mark(1.0);
  guide_->startPrune();
}

QCoro::Task<void> AppStorage::openBoxes(const std::function<void(double)>& mark) {
  // The vault first: its cipher seals the history and the catalogue cache.
  co_await profiles_->openVault();
  sealing_->useCipher(profiles_->vaultCipher());
  const double marks[] = {0.32, 0.42, 0.52, 0.64, 0.76, 0.86, 0.94};
  int next = 0;
  const LibraryStore::OpenStep step = [&mark, &marks, &next]() -> QCoro::Task<void> {
    co_await yieldUi();
    mark(marks[next++]);
  };
  co_await step();
  co_await library_->open(step);
  co_await catalog_->open();
  co_await step();
  co_await guide_->open();
  co_await step();
  co_await settings_->open();
  co_await step();
}

QCoro::Task<void> AppStorage::clearAllCaches() {
  co_await catalog_->clearCatalog();
  co_await guide_->clearEpg();
}

}  // namespace orvane
