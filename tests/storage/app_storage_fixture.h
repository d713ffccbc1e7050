#pragma once

#include <QFile>

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <memory>

#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "run_task.h"
#include "temp_dir.h"

namespace orvane::testing {

using testkit::runTask;

// An AppStorage over real files in a temp folder, with an in-memory OS secret store.
class AppStorageTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    prefs_ = PreferenceStore::load(prefsFile());
    secrets_ = std::make_shared<MemorySecretStore>();
  }

  void TearDown() override {
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
  }

  QString prefsFile() const { return tempPath(QStringLiteral("prefs.json")); }
  QString boxFolder() const { return tempPath(QStringLiteral("boxes")); }

  AppStorage& start(std::function<void(double)> onProgress = {}) {
    storage_ = std::make_shared<AppStorage>(prefs_, secrets_, boxFolder());
    runTask(storage_->init(std::move(onProgress)));
    return *storage_;
  }

  // As a new process would: everything closed, preferences read again from disk.
  AppStorage& restart() {
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    prefs_ = PreferenceStore::load(prefsFile());
    return start();
  }

  // Works on the box store directly, before any AppStorage (as an older version left it).
  template <typename F>
  void withBoxStore(F&& body) {
    runTask(BoxStore::instance().initFolder(boxFolder()));
    body(BoxStore::instance());
    runTask(BoxStore::instance().closeAll());
  }

  QByteArray filesOnDisk() const {
    QByteArray all;
    const QStringList paths = {prefsFile(), boxFolder() + QStringLiteral("/boxes.sqlite3"),
                               boxFolder() + QStringLiteral("/boxes.sqlite3-wal")};
    for (const QString& path : paths) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
  }

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<MemorySecretStore> secrets_;
  std::shared_ptr<AppStorage> storage_;
};

inline boost::json::value parseJson(const QString& text) {
  return boost::json::parse(text.toStdString());
}

}  // namespace orvane::testing
