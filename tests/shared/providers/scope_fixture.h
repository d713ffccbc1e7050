/*
 * Base gtest fixture for provider tests: a real AppStorage in a temp folder, preferences in a JSON
 * file there, an in-memory secret store and a manual clock. SetUp opens storage, makeScope builds
 * a scope over it with its overrides, and restart drops everything and reloads from disk the way a
 * new process would. Teardown and restart release the scope, then storage, then close every
 * BoxStore box.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/utils/boot_progress.h"
#include "core/storage/app_storage.h"
#include "core/storage/box_store.h"
#include "core/storage/memory_secret_store.h"
#include "core/storage/preference_store.h"
#include "manual_clock.h"
#include "run_task.h"
#include "shared/providers/app_providers.h"
#include "temp_dir.h"

namespace orvane::testing {

using testkit::runTask;

// A state scope over a real AppStorage in a temp folder, with a manual clock.
class ScopeTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    // A static reset, so each test starts from the same boot progress.
    BootProgress::reset();
    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    secrets_ = std::make_shared<MemorySecretStore>();
    openStorage();
  }

  void TearDown() override {
    // The scope holds the storage through its overrides, so it goes first; boxes are closed only
    // after nothing uses them.
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
  }

  void openStorage() {
    storage_ = std::make_shared<AppStorage>(prefs_, secrets_, tempPath(QStringLiteral("boxes")));
    runTask(storage_->init());
  }

  // A fresh scope over the current storage (the previous one is disposed first).
  AppScope& makeScope(I18nMaps maps = {}) {
    // The old scope is disposed before the new one is made.
    scope_.reset();
    scope_ = std::make_unique<AppScope>();
    scope_->overrideWith(sharedPrefsProvider, prefs_);
    scope_->overrideWith(appStorageProvider, storage_);
    scope_->overrideWith(i18nMapsProvider, std::move(maps));
    // The scope gets a pointer to clock_. Members are destroyed in reverse order, so clock_
    // outlives scope_.
    scope_->node(clockProvider).set(&clock_);
    return *scope_;
  }

  // As a new process would: everything closed and read again from disk.
  void restart() {
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    // Preferences are reloaded from the same file, so only what was written to disk survives.
    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    openStorage();
  }

  std::optional<QString> storedActiveId() const {
    return prefs_->getString(QStringLiteral("active_playlist_id"));
  }

  ManualClock clock_;
  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<MemorySecretStore> secrets_;
  std::shared_ptr<AppStorage> storage_;
  std::unique_ptr<AppScope> scope_;
};

// The name and password are built from the id, so each profile differs. For example, id "a" gives
// "Panel a" and "secret-a".
inline PlaylistProfile xtreamProfile(const QString& id, const QString& host,
                                     const QString& user = QStringLiteral("alice")) {
  PlaylistProfile p;
  p.id = id;
  p.name = QStringLiteral("Panel ") + id;
  p.type = PlaylistType::xtream;
  p.host = host;
  p.username = user;
  p.password = QStringLiteral("secret-") + id;
  return p;
}

// Without a URL, streamUrl stays empty (nullopt); the name is "Item " followed by the id.
inline MediaItem mediaItem(const QString& id, ContentType type,
                           std::optional<QString> url = std::nullopt) {
  MediaItem item;
  item.id = id;
  item.name = QStringLiteral("Item ") + id;
  item.type = type;
  item.streamUrl = std::move(url);
  return item;
}

}  // namespace orvane::testing
