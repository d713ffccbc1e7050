#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "core/utils/boot_progress.h"
#include "loopback_server.h"
#include "manual_clock.h"
#include "run_task.h"
#include "models/media_item.h"
#include "models/playlist_profile.h"
#include "state/state_scope.h"
#include "state/visible_catalog.h"
#include "temp_dir.h"

namespace orvane::testing {

using testkit::ManualClock;
using testkit::runTask;

// The app's state over a real AppStorage in a temp folder, with a manual clock and a backend
// stand-in on loopback that answers 503 to everything unless a test routes it.
class ScopeTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    BootProgress::reset();
    backend_.fallback(
        [](const testkit::RecordedRequest&) { return testkit::ScriptedResponse::text(503, ""); });
    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    secrets_ = std::make_shared<MemorySecretStore>();
    openStorage();
  }

  void TearDown() override {
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
  }

  void openStorage() {
    storage_ = std::make_shared<AppStorage>(prefs_, secrets_, tempPath(QStringLiteral("boxes")));
    runTask(storage_->init());
  }

  // A fresh state over the current storage (the previous one is destroyed first). Nothing has
  // started yet: start() or the test calls what it needs. The backend is the fixture's stand-in
  // unless a test gives its own.
  StateScope& makeScope(I18nMaps maps = {}, std::optional<BackendConfig> backend = std::nullopt) {
    scope_.reset();
    StateScope::Inputs inputs;
    inputs.storage = storage_;
    inputs.translations = std::move(maps);
    inputs.clock = &clock_;
    inputs.backend = backend.value_or(BackendConfig{backend_.base(), backend_.base()});
    scope_ = std::make_unique<StateScope>(std::move(inputs));
    return *scope_;
  }

  // As a new process would: everything closed and read again from disk.
  void restart() {
    scope_.reset();
    storage_.reset();
    runTask(BoxStore::instance().closeAll());
    prefs_ = PreferenceStore::load(tempPath(QStringLiteral("prefs.json")));
    openStorage();
  }

  // Waits until the dead-stream memo is built for the current catalogue, marks and flag.
  bool memoSettled() {
    VisibleCatalog& visible = scope_->visibleCatalog();
    for (int round = 0; round < 8 && !visible.settled(); ++round) {
      QSignalSpy landed(&visible, &VisibleCatalog::landed);
      if (!landed.wait(10000)) break;
    }
    return visible.settled();
  }

  std::optional<QString> storedActiveId() const {
    return prefs_->getString(QStringLiteral("active_playlist_id"));
  }

  ManualClock clock_;
  testkit::LoopbackServer backend_;
  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<MemorySecretStore> secrets_;
  std::shared_ptr<AppStorage> storage_;
  std::unique_ptr<StateScope> scope_;
};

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

// A profile of an M3U file on this computer.
inline PlaylistProfile fileProfile(const QString& id, const QString& path) {
  PlaylistProfile p;
  p.id = id;
  p.name = id;
  p.type = PlaylistType::m3uFile;
  p.m3uPath = path;
  return p;
}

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
