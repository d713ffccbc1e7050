#pragma once

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <optional>
#include <utility>

#include "models/media_item.h"
#include "models/player_args.h"
#include "models/watch_progress.h"

class QWidget;

namespace orvane {

// The list handed to the player with a movie: the movie with up to 24 entries before and 24 after
// it; the movie alone when the list lacks it.
QList<MediaItem> vodPlayWindow(const QList<MediaItem>& list, const MediaItem& movie);

// The zap list around a channel: up to 220 entries stay whole, a longer list is cut to 100 before
// and 100 after. Gives the index within the returned list and the list.
std::pair<int, QList<MediaItem>> zapNeighborhood(const QList<MediaItem>& list, int index);

// Where a watched entry resumes: none once 92 % was watched or at 15 s or less.
std::optional<qint64> resumePositionMs(const std::optional<WatchProgress>& progress);

// The arguments the player opens an entry with, from a browse list.
PlayerArgs playerArgsFor(const MediaItem& item, const QList<MediaItem>& list,
                         std::optional<qint64> startPositionMs);

class AppRouter;
struct ParentalGate;

// Below, `context` is the calling screen: once it is gone the flow stops without touching it
// (playCatalogItem and openMediaDetails then end with OwnerGone).
// `router` is the app's router; a flow whose router is gone stops.

// How long pushPlayer waits at most for the player route to show.
inline constexpr std::chrono::milliseconds kPlayerRouteWait{1344};

// Pushes "/player" with the arguments and completes once the player route is current, the
// context is gone or the wait gave up; the player's closing is not waited for.
QCoro::Task<void> pushPlayer(QWidget* context, AppRouter* router, PlayerArgs args);

// Opens an entry in the player behind the parental gate, with the list to zap through.
QCoro::Task<void> playCatalogItem(QWidget* context, ParentalGate& gate, AppRouter* router,
                                  MediaItem item, QList<MediaItem> list = {},
                                  std::optional<qint64> startPositionMs = std::nullopt);

// Opens an entry behind the parental gate: live channels in the player, movies and series on
// their details route (completing once that route is closed again).
QCoro::Task<void> openMediaDetails(QWidget* context, ParentalGate& gate, AppRouter* router,
                                   MediaItem item,
                                   std::optional<QList<MediaItem>> neighbors = std::nullopt);

}  // namespace orvane
