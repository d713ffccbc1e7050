#pragma once

#include <memory>

#include "backend/backend_api.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "data/catalog/catalog_repository_fixture.h"
#include "data/catalog/catalog_repository.h"
#include "player/player_core.h"
#include "playback_fixture.h"
#include "state/dead_streams_controller.h"

namespace orvane::testing {

// The full-screen player's core over the scripted session of PlaybackTest, with a real catalogue
// repository and backend client (no network needed to resolve an item that has its URL).
class PlayerCoreTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    repository = std::make_unique<CatalogRepository>([] { return StreamFormat::ts; },
                                                     [](QString) -> QCoro::Task<QString> {
                                                       throw std::runtime_error("no proxy");
                                                       co_return {};
                                                     },
                                                     XtreamRelay(), storage_);
    backend = std::make_unique<BackendApi>();
  }
  void TearDown() override {
    core.reset();
    settle();
    repository.reset();
    backend.reset();
    PlaybackTest::TearDown();
  }

  PlayerCore::Deps deps(Clock* clock = nullptr) {
    return PlayerCore::Deps{*playback,
                            *repository,
                            *backend,
                            history(),
                            *watchHistory,
                            *storage_,
                            scope_->contentFilters(),
                            scope_->appSettings(),
                            [this] { return catalog; },
                            [this] { return texts; },
                            lifecycle,
                            clock ? *clock : static_cast<Clock&>(clock_)};
  }

  // A started player for `args`; the open runs as far as it can at once.
  PlayerCore& startPlayer(PlayerArgs args, Clock* clock = nullptr) {
    core = std::make_unique<PlayerCore>(std::move(args), deps(clock));
    core->start();
    settle();
    return *core;
  }

  // Moves the manual clock and lets what it started run.
  void advance(std::chrono::milliseconds by) {
    clock_.advance(by);
    settle();
  }

  static PlayerArgs playlistArgs(const QList<MediaItem>& items, int index) {
    PlayerArgs args = argsFor(items.at(index));
    args.playlist = items;
    args.index = index;
    return args;
  }

  std::unique_ptr<CatalogRepository> repository;
  std::unique_ptr<BackendApi> backend;
  std::unique_ptr<PlayerCore> core;
  std::optional<CatalogSnapshot> catalog;
  // The player's texts; empty, so that a text shows as its key.
  L10n texts;
};

inline MediaItem channel(int n, const QString& host = QStringLiteral("http://cdn.test")) {
  return mediaItem(QStringLiteral("live_%1").arg(n), ContentType::live,
                   QStringLiteral("%1/ch/%2.ts").arg(host).arg(n));
}

inline MediaItem movie(int n, const QString& host = QStringLiteral("http://cdn.test")) {
  return mediaItem(QStringLiteral("vod_%1").arg(n), ContentType::vod,
                   QStringLiteral("%1/film/%2.mp4").arg(host).arg(n));
}

inline MediaItem episode(int n) {
  return mediaItem(QStringLiteral("ep_%1").arg(n), ContentType::series,
                   QStringLiteral("http://cdn.test/ep/%1.mkv").arg(n));
}

// An active Xtream panel profile, whose channels have their guide on the panel.
class PlayerPanelTest : public PlayerCoreTest {
 protected:
  void SetUp() override {
    PlayerCoreTest::SetUp();
    runTask(storage_->profiles().savePlaylists({panel.profile(QStringLiteral("p1"))}));
    runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("p1")));
  }
  // The profile's catalogue: the guide serves its channels only.
  void holdCatalog(const QList<MediaItem>& live) {
    CatalogSnapshot snapshot;
    snapshot.liveStreams = live;
    snapshot.playlistId = QStringLiteral("p1");
    runTask(storage_->catalogCache().saveCatalog(std::move(snapshot)));
  }
  FakePanel panel;
};

}  // namespace orvane::testing
