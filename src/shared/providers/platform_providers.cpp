#include "shared/providers/platform_providers.h"

namespace orvane {

const Provider<ValueNode<std::shared_ptr<PlaybackActivity>>> playbackActivityProvider =
    valueProvider<std::shared_ptr<PlaybackActivity>>(
        "playbackActivity", [](ProviderRef&) { return std::make_shared<PlaybackActivity>(); });

const Provider<ValueNode<std::shared_ptr<AppLifecycle>>> appLifecycleProvider =
    valueProvider<std::shared_ptr<AppLifecycle>>(
        "appLifecycle", [](ProviderRef&) { return std::make_shared<AppLifecycle>(); });

const Provider<ValueNode<std::shared_ptr<ScreenKeepAwake>>> screenKeepAwakeProvider =
    valueProvider<std::shared_ptr<ScreenKeepAwake>>(
        "screenKeepAwake", [](ProviderRef&) { return std::make_shared<ScreenKeepAwake>(); });

}  // namespace orvane
