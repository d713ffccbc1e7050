/*
 * Builds the lists and arguments the player opens with, and drives the routes into the player and
 * into the movie and series details pages. The plain helpers cut a browse list down to a window
 * around the chosen entry and pick a resume point. The coroutines first pass each opening through
 * the parental gate, then push a route and wait on the router's locationChanged signal until it
 * shows or closes. Router and screen are held through QPointer, so each await can end without
 * touching an object that was deleted meanwhile.
 */
#include "features/navigation/catalog_nav.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/platform_hooks.h"
#include "core/utils/signal_wait.h"
#include "features/navigation/parental_gate.h"
#include "state/flag_provider.h"
#include "ui/routing/app_router.h"

namespace orvane {

namespace {

// Scans for the first entry with this id and gives -1 when none matches, so callers must check the
// result before using it as an index.
qsizetype positionOf(const QList<MediaItem>& list, const QString& id) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].id == id) return i;
  return -1;
}

}  // namespace

QList<MediaItem> vodPlayWindow(const QList<MediaItem>& list, const MediaItem& movie) {
  const qsizetype at = positionOf(list, movie.id);
  if (at < 0) return {movie};
  // Example: in a list of 100 with the movie at 10, start is 0 and end is 35, giving 35 entries.
  // With the movie at 60, the range is 36 to 85, giving 49 entries with the movie in the middle.
  const qsizetype start = std::max<qsizetype>(0, at - 24);
  const qsizetype end = std::min<qsizetype>(list.size(), at + 25);
  return list.mid(start, end - start);
}

std::pair<int, QList<MediaItem>> zapNeighborhood(const QList<MediaItem>& list, int index) {
  if (list.isEmpty()) return {0, list};
  // An out-of-range index is pulled to the nearest end, so a stale index still names a channel.
  const qsizetype clamped = std::clamp<qsizetype>(index, 0, list.size() - 1);
  if (list.size() <= 220) return {static_cast<int>(clamped), list};
  // Example: 500 channels with index 450 give start 350 and end 500, a 150-entry slice. The
  // returned index is 100, which still points at the same channel.
  const qsizetype start = std::max<qsizetype>(0, clamped - 100);
  const qsizetype end = std::min<qsizetype>(list.size(), clamped + 101);
  return {static_cast<int>(clamped - start), list.mid(start, end - start)};
}

std::optional<qint64> resumePositionMs(const std::optional<WatchProgress>& progress) {
  if (!progress) return std::nullopt;
  // An entry whose progress counts as finished starts from the beginning.
  if (progress->finished()) return std::nullopt;
  // Only positions past 15000 ms resume; 15 s exactly or less starts over.
  if (progress->positionMs > 15000) return progress->positionMs;
  return std::nullopt;
}

PlayerArgs playerArgsFor(const MediaItem& item, const QList<MediaItem>& list,
                         std::optional<qint64> startPositionMs) {
  PlayerArgs args;
  args.title = item.name;
  args.item = item;
  // An empty list leaves the playlist at the PlayerArgs default.
  if (!list.isEmpty()) args.playlist = list;
  // When the item is not in the list, positionOf gives -1, which is clamped to 0 here.
  args.index = static_cast<int>(std::max<qsizetype>(0, positionOf(list, item.id)));
  args.startPositionMs = startPositionMs;
  return args;
}

}  // namespace orvane

// ---- Navigation into the player and the details routes

namespace orvane {

namespace {

bool isPlayerRoute(const AppRouter* router) noexcept {
  if (!router || router->stackLocations().isEmpty()) return false;
  return router->currentRoutePath() == QLatin1String("/player");
}

QCoro::Task<void> pushPlayerStep(QPointer<QWidget> context, QPointer<AppRouter> router,
                                 PlayerArgs args) {
  if (!context || !router) co_return;
  // One player at a time: a second activation of a choice that is opening (a select key whose
  // release lands on the list once the PIN dialog closed) finds the player shown and stops. A
  // player stacked on another would leave a page without its picture when the top one closes.
  if (isPlayerRoute(router)) co_return;
  router->push(QStringLiteral("/player"), RouteExtra(std::move(args)));
  // The wait ends once the player route is current, or once the screen is gone, which also counts
  // as done.
  const std::function<bool()> shown = [context, router] {
    return !context || isPlayerRoute(router);
  };
  // kPlayerRouteWait bounds the wait, so a push that never shows still lets the flow complete.
  co_await waitFor(router.data(), &AppRouter::locationChanged, shown, kPlayerRouteWait,
                   Clock::system());
}

// Completes once the router's stack is back to `depth` entries or fewer (the pushed route closed,
// or the location replaced), or the router is gone.
QCoro::Task<void> waitUntilClosed(QPointer<AppRouter> router, qsizetype depth) {
  const std::function<bool()> closed = [router, depth] {
    return !router || router->stackLocations().size() <= depth;
  };
  co_await waitFor(router.data(), &AppRouter::locationChanged, closed, kNoLimit, Clock::system());
}

}  // namespace

QCoro::Task<void> pushPlayer(QWidget* contextWidget, AppRouter* routerPtr, PlayerArgs args) {
  QPointer<QWidget> context(contextWidget);
  QPointer<AppRouter> router(routerPtr);
  // This is awaited with whether the item is live, and it finishes before anything is pushed.
  co_await preparePlayerRoute(args.item.type == ContentType::live);
  // The step captures the QPointers and its own args, so it holds no reference to this frame's
  // locals when withRotationCover runs it.
  std::function<QCoro::Task<void>()> step = [context, router, args] {
    return pushPlayerStep(context, router, args);
  };
  co_await withRotationCover(std::move(step));
}

QCoro::Task<void> playCatalogItem(QWidget* context, ParentalGate& gate, AppRouter* router,
                                  MediaItem item, QList<MediaItem> list,
                                  std::optional<qint64> startPositionMs) {
  // It is constructed before the gate can ask for a PIN, so an unlock set by the PIN happens while
  // it lives.
  SessionUnlockReset resetUnlock(gate.filters.parentalUnlocked);
  // A refused or cancelled PIN returns false here and nothing is pushed; a screen gone while the
  // gate asks ends the flow inside guarded.
  if (!co_await guarded(context, ensureContentUnlocked(context, gate, item))) co_return;
  PlayerArgs args = playerArgsFor(item, list, startPositionMs);
  co_await pushPlayer(context, router, std::move(args));
}

QCoro::Task<void> openMediaDetails(QWidget* context, ParentalGate& gate, AppRouter* routerPtr,
                                   MediaItem item, std::optional<QList<MediaItem>> neighbors) {
  QPointer<AppRouter> router(routerPtr);
  SessionUnlockReset resetUnlock(gate.filters.parentalUnlocked);
  if (!co_await guarded(context, ensureContentUnlocked(context, gate, item))) co_return;
  // Live channels have no details page; they go straight to the player, with the neighbors as the
  // zap list.
  if (item.type == ContentType::live) {
    QList<MediaItem> list = neighbors.value_or(QList<MediaItem>());
    co_await playCatalogItem(context, gate, router, std::move(item), std::move(list));
    co_return;
  }
  // This is checked after the gate's awaits, since the router may have gone while the PIN dialog
  // was open.
  if (!router) co_return;
  const QString base = item.type == ContentType::vod ? QStringLiteral("/movies/")
                                                     : QStringLiteral("/series/");
  // waitUntilClosed compares against this depth. Example: with 2 entries, the details route makes
  // 3, and the flow ends when the stack is back to 2.
  const qsizetype depth = router->stackLocations().size();
  router->push(base + item.id, RouteExtra(item));
  co_await waitUntilClosed(router, depth);
}

}  // namespace orvane
