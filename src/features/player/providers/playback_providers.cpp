#include "features/player/providers/playback_providers.h"

#include "features/player/engine/player_session.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/platform_providers.h"
#include "shared/providers/setting_providers.h"

namespace orvane {

const Provider<NotifierNode<PlaybackController>> playbackControllerProvider =
    notifierProvider<PlaybackController>("playbackController", [](AppScope& scope) {
      PlaybackController::Deps deps{
          [](const QString& profile) { return PlayerSession::createPlayer(profile); },
          scope.node(bufferProfileProvider).controller(),
          scope.node(hwDecodeProvider).controller(),
          scope.node(historyProvider).controller(),
          *scope.read(playbackActivityProvider),
          *scope.read(screenKeepAwakeProvider),
          *scope.read(appLifecycleProvider),
          *scope.read(clockProvider)};
      return std::make_unique<PlaybackController>(std::move(deps));
    });

}  // namespace orvane
