#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "core/utils/clock.h"
#include "run_to_end.h"
#include "state/catalog_controller.h"
#include "state/state_scope.h"

namespace orvane::bench {

// Real storage in a temp folder with one active profile whose cached catalogue is `catalog`, and
// the app's state over it with that catalogue loaded.
struct CatalogScopeRig {
  QTemporaryDir dir;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<StateScope> scope;

  explicit CatalogScopeRig(CatalogSnapshot catalog, Clock* clock = nullptr) {
    storage =
        std::make_unique<AppStorage>(PreferenceStore::load(dir.filePath("prefs.json")),
                                     std::make_shared<MemorySecretStore>(), dir.filePath("boxes"));
    runToEnd(storage->init());
    PlaylistProfile profile;
    profile.id = catalog.playlistId.value_or(QStringLiteral("bench"));
    profile.name = QStringLiteral("Big panel");
    profile.host = QStringLiteral("http://127.0.0.1:9");
    profile.username = QStringLiteral("user");
    profile.password = QStringLiteral("pass");
    runToEnd(storage->profiles().savePlaylists({profile}));
    runToEnd(storage->profiles().setActivePlaylistId(profile.id));
    catalog.playlistId = profile.id;
    if (!catalog.fetchedAt) catalog.fetchedAt = DateTime::now();
    runToEnd(storage->catalogCache().saveCatalog(catalog));
    StateScope::Inputs inputs;
    inputs.storage = storage;
    inputs.backend = BackendConfig{QStringLiteral("http://127.0.0.1:9"),
                                   QStringLiteral("http://127.0.0.1:9")};
    if (clock) inputs.clock = clock;
    scope = std::make_unique<StateScope>(std::move(inputs));
    scope->catalog().start();
    while (!scope->catalog().state().hasValue())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ~CatalogScopeRig() {
    scope.reset();
    storage.reset();
    runToEnd(BoxStore::instance().closeAll());
  }
};

}  // namespace orvane::bench
