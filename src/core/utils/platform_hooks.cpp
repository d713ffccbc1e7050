/*
 * Desktop forms of the player hooks: each completes at once, except withRotationCover, which
 * awaits its action when one is given.
 */
#include "core/utils/platform_hooks.h"

namespace orvane {

QCoro::Task<void> withRotationCover(std::function<QCoro::Task<void>()> action) {
  if (action) co_await action();
}

QCoro::Task<void> preparePlayerRoute(bool) { co_return; }

QCoro::Task<void> lockPlayerLandscape() { co_return; }

QCoro::Task<std::optional<QSizeF>> AndroidTvProbe::fixNativeViewport() { co_return std::nullopt; }

}  // namespace orvane
