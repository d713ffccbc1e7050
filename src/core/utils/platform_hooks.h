#pragma once

#include <QCoroTask>
#include <QSizeF>
#include <functional>
#include <optional>

namespace orvane {

// Hooks the player navigation and the player call around opening the player. Screens that turn
// or resize themselves on other systems need them; on the desktop they change nothing.

// Runs the action and completes when it completes; an error of the action reaches the caller.
QCoro::Task<void> withRotationCover(std::function<QCoro::Task<void>()> action);

// Completes at once.
QCoro::Task<void> preparePlayerRoute(bool live);

// Completes at once.
QCoro::Task<void> lockPlayerLandscape();

struct AndroidTvProbe {
  // Completes at once with no size: no correction of the viewport is needed here.
  static QCoro::Task<std::optional<QSizeF>> fixNativeViewport();
};

}  // namespace orvane
