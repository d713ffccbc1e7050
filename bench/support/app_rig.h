/*
 * Builds the whole app for benchmarks over storage in a temporary folder: a generated catalogue
 * whose pictures point at the loopback picture server, stored in adult-last order, with one
 * playlist profile made active and a continue list of nine progress entries. The constructor fills
 * storage before it creates the root, then puts the root's widget in a margin-free window and
 * starts it without showing it. The destructor tears down in reverse order and ends by closing
 * every box store and removing the shared image loader. router() reaches the root's router for
 * driving screens.
 */
#pragma once

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/app_entry.h"
#include "app/app_root.h"
#include "bench_catalog.h"
#include "catalog/adult_content.h"
#include "core/utils/l10n.h"
#include "picture_server.h"
#include "run_to_end.h"
#include "storage/app_storage.h"
#include "storage/box_store.h"
#include "storage/catalog_cache.h"
#include "storage/library_store.h"
#include "storage/memory_secret_store.h"
#include "storage/preference_store.h"
#include "storage/profile_store.h"
#include "ui/images/network_image_loader.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme_host.h"

namespace orvane::bench {

// The catalogue with its pictures on the loopback server, and a continue list over it.
inline CatalogSnapshot pictured(CatalogSnapshot s, const PictureServer& pictures) {
  // n runs on across all three lists, so an item's picture number is its position in the whole
  // catalogue; with 50 live entries, the first VOD item gets url(50).
  int n = 0;
  for (QList<MediaItem>* list : {&s.liveStreams, &s.vodStreams, &s.seriesList}) {
    for (MediaItem& item : *list) {
      if (item.logo) item.logo = pictures.url(n);
      // Only pictures the item already had are replaced, and logo and cover share one URL.
      if (item.cover) item.cover = pictures.url(n);
      ++n;
    }
  }
  return s;
}

inline QList<WatchProgress> continueList(const CatalogSnapshot& s) {
  QList<WatchProgress> out;
  const DateTime now = DateTime::now();
  const auto add = [&](const MediaItem& item, int minutesAgo) {
    WatchProgress p;
    p.id = item.id;
    p.type = item.type;
    p.title = item.name;
    p.positionMs = 20 * 60'000;
    p.durationMs = item.type == ContentType::live ? 0 : 90 * 60'000;
    // The cast to qint64 comes before the multiply, so the microsecond offset is computed in 64
    // bits; 10 minutes gives 600,000,000 µs.
    p.updatedAt = now.addMicroseconds(-qint64(minutesAgo) * 60'000'000);
    p.imageUrl = item.logo ? item.logo : item.cover;
    p.streamId = item.streamId;
    p.categoryId = item.categoryId;
    out.append(p);
  };
  // This reads indices 0, 7 and 14 of live, 0, 11 and 22 of VOD, and 0, 13 and 26 of series, so
  // those lists need at least 15, 23 and 27 items. Live entries are the most recent, at 10 to 12
  // minutes ago.
  for (int i = 0; i < 3; ++i) {
    add(s.liveStreams.at(i * 7), 10 + i);
    add(s.vodStreams.at(i * 11), 20 + i);
    add(s.seriesList.at(i * 13), 30 + i);
  }
  return out;
}

// The app over storage in a temporary folder, in a window made as the program makes it.
struct AppRig {
  QTemporaryDir dir;
  PictureServer pictures;
  std::shared_ptr<AppStorage> storage;
  std::unique_ptr<AppRoot> root;
  std::unique_ptr<QWidget> window;

  // The whole app over a generated catalogue of `entries`, its window not yet shown.
  explicit AppRig(int entries) {
    NetworkImageLoader::Options images;
    images.diskCacheDir = dir.filePath(QStringLiteral("images"));
    // The loader is installed before the root exists, so the app's images use a disk cache in the
    // temporary folder.
    NetworkImageLoader::installShared(std::make_unique<NetworkImageLoader>(images));
    storage =
        std::make_shared<AppStorage>(PreferenceStore::load(dir.filePath("prefs.json")),
                                     std::make_shared<MemorySecretStore>(), dir.filePath("boxes"));
    // Init has to finish before the profiles, catalogue and progress below are written.
    runToEnd(storage->init());
    // Stored in adult-last order, as every load stores it.
    CatalogSnapshot catalog = adultLastCatalog(pictured(
        benchCatalog(entries, QStringLiteral("idle"), DateTime::nowUtc()), pictures));
    PlaylistProfile profile;
    profile.id = QStringLiteral("idle");
    profile.name = QStringLiteral("Big panel");
    profile.host = QStringLiteral("http://127.0.0.1:9");
    profile.username = QStringLiteral("user");
    profile.password = QStringLiteral("pass");
    runToEnd(storage->profiles().savePlaylists({profile}));
    runToEnd(storage->profiles().setActivePlaylistId(profile.id));
    runToEnd(storage->catalogCache().saveCatalog(catalog));
    for (const WatchProgress& p : continueList(catalog))
      runToEnd(storage->library().saveProgress(p));

    applyAppTheme(startupAppTheme(), ThemeChange::Immediate);
    StateScope::Inputs inputs;
    inputs.storage = storage;
    inputs.translations = runToEnd(loadI18nMaps());
    inputs.backend =
        BackendConfig{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9")};
    root = std::make_unique<AppRoot>(std::move(inputs));
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Orvane"));
    prepareAppWindow(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root->widget());
    root->start();
  }
  ~AppRig() {
    window.reset();  // takes the root's widget with it
    root.reset();
    storage.reset();
    // Every box store is closed only after the root and storage have been released.
    runToEnd(BoxStore::instance().closeAll());
    NetworkImageLoader::installShared(nullptr);
  }

  AppRouter& router() { return root->router(); }
};

}  // namespace orvane::bench
