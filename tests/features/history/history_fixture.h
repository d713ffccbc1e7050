#pragma once

#include <QTest>
#include <QWidget>

#include <memory>

#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "features/history/watch_resume.h"
#include "features/navigation/parental_gate.h"
#include "state/catalog_controller.h"
#include "state/history_controller.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"
#include "ui/routing/app_router.h"

namespace orvane::testing {

// The app's state over real storage, a parental gate, a router whose "/player" records what it
// was opened with, and a shown window to put screens in.
class HistoryFlowTest : public ScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    StateScope& scope = makeScope(maps());
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{scope.catalog(), scope.contentFilters(), storage_, scope.l10n()});
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    window_->show();
    for (const char* path : {"/start", "/live", "/home", "/history"})
      router_.addRoute(QLatin1String(path), [](const RouteContext&) { return new QWidget(); });
    router_.addRoute(QStringLiteral("/player"), [this](const RouteContext& c) {
      playerArgs_ = *c.extraAs<PlayerArgs>();
      return new QWidget();
    });
    router_.go(QStringLiteral("/start"));
  }

  void TearDown() override {
    window_.reset();
    gate_.reset();
    ScopeTest::TearDown();
  }

  // English texts for the keys whose placeholders matter; others show as their keys.
  static I18nMaps maps() {
    I18nMaps m;
    m.insert(QStringLiteral("en"),
             {{QStringLiteral("delete_selected_confirm"), QStringLiteral("Delete {n}?")},
              {QStringLiteral("remaining_m"), QStringLiteral("{n} min")},
              {QStringLiteral("remaining_hm"), QStringLiteral("{h} h {m} min")}});
    return m;
  }

  WatchResumeDeps resumeDeps() { return {*gate_, &router_}; }
  HistoryController& history() { return scope_->history(); }

  static WatchProgress entry(const QString& id, ContentType type, qint64 minute,
                             qint64 positionMs = 60'000, qint64 durationMs = 600'000) {
    WatchProgress p;
    p.id = id;
    p.type = type;
    p.title = QStringLiteral("Title ") + id;
    p.positionMs = positionMs;
    p.durationMs = durationMs;
    p.updatedAt = DateTime::local(2024, 5, 1, 10, int(minute));
    p.streamUrl = QStringLiteral("http://127.0.0.1:9/") + id;
    return p;
  }

  // Saved as the player saves them: under the active profile unless an entry names its own.
  void saveAll(const QList<WatchProgress>& entries) {
    for (WatchProgress e : entries) {
      if (!e.playlistId) e.playlistId = storage_->profiles().activePlaylistId();
      clock_.advance(std::chrono::seconds(30));  // past the save throttle
      runTask(history().save(e));
    }
  }

  QStringList historyIds() {
    QStringList ids;
    for (const WatchProgress& e : history().state()) ids << e.id;
    return ids;
  }

  // Binds a catalogue made of these lists, as if cached for profile "p".
  void useCatalog(QList<MediaItem> live, QList<MediaItem> vod = {}, QList<MediaItem> series = {},
                  QList<Category> liveCategories = {}) {
    CatalogSnapshot snapshot;
    snapshot.liveStreams = std::move(live);
    snapshot.vodStreams = std::move(vod);
    snapshot.seriesList = std::move(series);
    snapshot.liveCategories = std::move(liveCategories);
    snapshot.fetchedAt = DateTime::now();
    snapshot.playlistId = QStringLiteral("p");
    runTask(storage_->catalogCache().saveCatalog(snapshot));
    runTask(scope_->catalog().bindPlaylist(QStringLiteral("p")));
  }

  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  AppRouter router_;
  std::optional<PlayerArgs> playerArgs_;
};

}  // namespace orvane::testing
