#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "app/app_entry.h"
#include "app/app_root.h"
#include "state/catalog_controller.h"
#include "state/scope_fixture.h"
#include "state/session_ready_provider.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "ui/routing/app_router.h"

namespace orvane::testing {

// The whole app over the test's storage, clock and loopback backend, in a window made as the
// program makes it, with an active panel profile whose catalogue is cached: `channels` live
// channels in one category.
class AppWindowTest : public ScopeTest {
 protected:
  void TearDown() override {
    // The window owns the app's root element; the root knows it only weakly.
    window_.reset();
    root_.reset();
    ScopeTest::TearDown();
  }

  static QList<MediaItem> liveChannels(int count) {
    QList<MediaItem> out;
    for (int i = 0; i < count; ++i) {
      MediaItem c = mediaItem(QStringLiteral("ch_%1").arg(i), ContentType::live);
      c.name = QStringLiteral("Haber Kanal %1").arg(i);
      c.streamId = QString::number(100 + i);
      c.categoryId = QStringLiteral("1");
      out.append(c);
    }
    return out;
  }

  // `more` adds to the cached catalogue before the app starts.
  AppRouter& openApp(QSize size, int channels = 30,
                     const std::function<void(CatalogSnapshot&)>& more = {}) {
    CatalogSnapshot snapshot;
    snapshot.liveCategories = {
        Category{QStringLiteral("1"), QStringLiteral("TR | Haber"), std::nullopt}};
    snapshot.liveStreams = liveChannels(channels);
    snapshot.fetchedAt = clock_.now();
    snapshot.playlistId = QStringLiteral("p");
    if (more) more(snapshot);
    runTask(
        storage_->profiles().savePlaylists({xtreamProfile(QStringLiteral("p"), backend_.base())}));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p")));
    runTask(storage_->catalogCache().saveCatalog(snapshot));

    StateScope::Inputs inputs;
    inputs.storage = storage_;
    inputs.clock = &clock_;
    inputs.backend = BackendConfig{backend_.base(), backend_.base()};
    root_ = std::make_unique<AppRoot>(std::move(inputs));
    window_ = std::make_unique<QWidget>();
    prepareAppWindow(window_.get());
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_->widget());
    window_->resize(size);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    root_->start();
    StateScope& state = root_->state();
    EXPECT_TRUE(testkit::spinUntil(
        [&] { return state.sessionReady().state() && state.catalog().state().hasValue(); }));
    return root_->router();
  }

  std::unique_ptr<AppRoot> root_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace orvane::testing
