#include "features/navigation/catalog_nav.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <any>
#include <chrono>
#include <functional>

#include "shared/widgets/routing/app_router.h"
#include "features/navigation/parental_gate.h"
#include "core/utils/platform_hooks.h"
#include "shared/providers/app_scope.h"

namespace orvane {

namespace {

qsizetype positionOf(const QList<MediaItem>& list, const QString& id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].id == id) return i;
  return -1;
}

}  // namespace

QList<MediaItem> vodPlayWindow(const QList<MediaItem>& list, const MediaItem& movie) {
  const qsizetype at = positionOf(list, movie.id);
  if (at < 0) return {movie};
  const qsizetype start = std::max<qsizetype>(0, at - 24);
  const qsizetype end = std::min<qsizetype>(list.size(), at + 25);
  return list.mid(start, end - start);
}

std::pair<int, QList<MediaItem>> zapNeighborhood(const QList<MediaItem>& list, int index) {
  if (list.isEmpty()) return {0, list};
  const qsizetype clamped = std::clamp<qsizetype>(index, 0, list.size() - 1);
  if (list.size() <= 220) return {static_cast<int>(clamped), list};
  const qsizetype start = std::max<qsizetype>(0, clamped - 100);
  const qsizetype end = std::min<qsizetype>(list.size(), clamped + 101);
  return {static_cast<int>(clamped - start), list.mid(start, end - start)};
}

std::optional<qint64> resumePositionMs(const std::optional<WatchProgress>& progress) {
  if (!progress) return std::nullopt;
  if (progress->fraction() >= 0.92) return std::nullopt;
  if (progress->positionMs > 15000) return progress->positionMs;
  return std::nullopt;
}

PlayerArgs playerArgsFor(const MediaItem& item, const QList<MediaItem>& list,
                         std::optional<qint64> startPositionMs) {
  PlayerArgs args;
  args.title = item.name;
  args.item = item;
  if (!list.isEmpty()) args.playlist = list;
  args.index = static_cast<int>(std::max<qsizetype>(0, positionOf(list, item.id)));
  args.startPositionMs = startPositionMs;
  return args;
}

}  // namespace orvane

// ---- Navigation into the player and the details routes

namespace orvane {

namespace {

// A frame of the display, which the waits below are measured in.
constexpr std::chrono::milliseconds kFrame{16};
constexpr std::chrono::milliseconds kPlayerPollPause{40};
constexpr int kPlayerPolls = 24;

bool isPlayerRoute(AppRouter* router) noexcept {
  try {
    if (!router || router->stackLocations().isEmpty()) return false;
    return router->currentRoutePath() == QLatin1String("/player");
  } catch (...) {
    return false;
  }
}

QCoro::Task<void> waitForPlayerRoute(QPointer<QWidget> context, QPointer<AppRouter> router) {
  for (int pass = 0; pass < kPlayerPolls; ++pass) {
    co_await QCoro::sleepFor(kFrame);
    if (!context || isPlayerRoute(router)) co_return;
    co_await QCoro::sleepFor(kPlayerPollPause);
  }
}

// Completes once the router's stack is back to `depth` entries or fewer (the pushed route closed,
// or the location replaced), or the router is gone.
QCoro::Task<void> waitUntilClosed(QPointer<AppRouter> router, qsizetype depth) {
  while (router && router->stackLocations().size() > depth) {
    co_await qCoro(router.data(), &AppRouter::locationChanged, std::chrono::seconds(1));
  }
}

QCoro::Task<void> pushPlayerStep(QPointer<QWidget> context, QPointer<AppRouter> router,
                                 PlayerArgs args) {
  if (context && router) router->push(QStringLiteral("/player"), std::any(args));
  co_await waitForPlayerRoute(context, router);
}

}  // namespace

QCoro::Task<void> pushPlayer(QWidget* contextWidget, AppRouter* routerPtr, PlayerArgs args) {
  QPointer<QWidget> context(contextWidget);
  QPointer<AppRouter> router(routerPtr);
  co_await preparePlayerRoute(args.item.type == ContentType::live);
  std::function<QCoro::Task<void>()> step = [context, router, args] {
    return pushPlayerStep(context, router, args);
  };
  co_await withRotationCover(std::move(step));
}

QCoro::Task<void> playCatalogItem(QWidget* contextWidget, AppScope& scope, AppRouter* routerPtr,
                                  MediaItem item, QList<MediaItem> list,
                                  std::optional<qint64> startPositionMs) {
  QPointer<QWidget> context(contextWidget);
  QPointer<AppRouter> router(routerPtr);
  SessionUnlockReset resetUnlock(scope);
  if (!co_await ensureContentUnlocked(context, scope, item) || !context) co_return;
  PlayerArgs args = playerArgsFor(item, list, startPositionMs);
  co_await pushPlayer(context, router, std::move(args));
}

QCoro::Task<void> openMediaDetails(QWidget* contextWidget, AppScope& scope, AppRouter* routerPtr,
                                   MediaItem item, std::optional<QList<MediaItem>> neighbors) {
  QPointer<QWidget> context(contextWidget);
  QPointer<AppRouter> router(routerPtr);
  SessionUnlockReset resetUnlock(scope);
  if (!co_await ensureContentUnlocked(context, scope, item) || !context) co_return;
  if (item.type == ContentType::live) {
    co_await playCatalogItem(context, scope, router, item, neighbors.value_or(QList<MediaItem>()));
    co_return;
  }
  if (!router) co_return;
  const QString base = item.type == ContentType::vod ? QStringLiteral("/movies/")
                                                     : QStringLiteral("/series/");
  const qsizetype depth = router->stackLocations().size();
  router->push(base + item.id, std::any(item));
  co_await waitUntilClosed(router, depth);
}

}  // namespace orvane
