/*
 * Registers the app-wide providers for the playback session and collects, from the app's scope,
 * everything a full-screen PlayerCore takes. The keep-awake object is a shared value made on first
 * read. The playback controller is a notifier built from the buffer, decode, history and activity
 * controllers, plus the keep-awake, lifecycle and clock values. playerCoreDeps copies controllers
 * and services out of the scope at once, but it reads the catalog, the parental unlock and
 * localisation lazily through lambdas that hold the scope's address, so the scope must outlive any
 * PlayerCore given these deps.
 */
#include "features/player/providers/playback_providers.h"

#include "shared/providers/backend_api_provider.h"
#include "features/player/engine/player_session.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/catalog_providers.h"
#include "shared/providers/platform_providers.h"
#include "shared/providers/setting_providers.h"

namespace orvane {

const Provider<ValueNode<std::shared_ptr<ScreenKeepAwake>>> screenKeepAwakeProvider =
    valueProvider<std::shared_ptr<ScreenKeepAwake>>(
        "screenKeepAwake", [](ProviderRef&) { return std::make_shared<ScreenKeepAwake>(); });

const Provider<NotifierNode<PlaybackController>> playbackControllerProvider =
    notifierProvider<PlaybackController>("playbackController", [](AppScope& scope) {
      // The first member is a factory, so the controller makes engines itself whenever it needs
      // one, passing its profile string to PlayerSession::createPlayer.
      PlaybackController::Deps deps{
          [](const QString& profile) { return PlayerSession::createPlayer(profile); },
          scope.node(bufferProfileProvider).controller(),
          scope.node(hwDecodeProvider).controller(),
          scope.node(historyProvider).controller(),
          scope.node(playbackActivityProvider).controller(),
          *scope.read(screenKeepAwakeProvider),
          *scope.read(appLifecycleProvider),
          *scope.read(clockProvider)};
      return std::make_unique<PlaybackController>(std::move(deps));
    });

PlayerCore::Deps playerCoreDeps(AppScope& scope) {
  // The three lambdas below capture this raw pointer and read the scope each time they are called,
  // not now, so they always see the current catalog, unlock state and language.
  AppScope* s = &scope;
  return PlayerCore::Deps{scope.node(playbackControllerProvider).controller(),
                          *scope.read(catalogRepositoryProvider),
                          *scope.read(backendApiProvider),
                          scope.node(historyProvider).controller(),
                          scope.node(deadStreamKeysProvider).controller(),
                          *scope.read(appStorageProvider),
                          scope.node(resumePlaybackProvider).controller(),
                          scope.node(autoplayNextProvider).controller(),
                          scope.node(hideDeadStreamsProvider).controller(),
                          scope.node(lockAdultProvider).controller(),
                          scope.node(epgEnabledProvider).controller(),
                          scope.node(bufferProfileProvider).controller(),
                          scope.node(audioBoostProvider).controller(),
                          scope.node(sleepTimerMinutesProvider).controller(),
                          scope.node(lockedChannelsProvider).controller(),
                          scope.node(lockedCategoriesProvider).controller(),
                          [s]() -> std::optional<CatalogSnapshot> {
                            // A catalog that has no value yet gives callers nullopt instead of a
                            // snapshot.
                            const auto& state = s->read(catalogProvider);
                            if (!state.hasValue()) return std::nullopt;
                            return state.value();
                          },
                          [s] { return s->read(parentalUnlockedProvider); },
                          [s] { return s->read(l10nProvider); },
                          *scope.read(appLifecycleProvider),
                          *scope.read(clockProvider)};
}

}  // namespace orvane
