/*
 * Defines one global provider per local setting, each building its controller from the app's
 * storage provider when a scope first reads it. Most controllers need only the storage, so one
 * template covers them. The seven on/off flags share BoolSettingController and differ only in the
 * getter and setter of AppStorage they are given. The name passed with each provider is the string
 * handed to notifierProvider together with the factory.
 */
#include "shared/providers/setting_providers.h"

#include "shared/providers/app_providers.h"

namespace orvane {

namespace {

// Fits any controller whose constructor takes only the storage pointer; the controller reads its
// own initial value from that storage.
template <typename C>
Provider<NotifierNode<C>> settingProvider(const char* name) {
  return notifierProvider<C>(
      name, [](AppScope& scope) { return std::make_unique<C>(scope.read(appStorageProvider)); });
}

// Builds a flag provider from a getter and a setter member of AppStorage. The getter runs once,
// when the scope creates the controller, and gives its initial state. The setter is kept and used
// by each later setEnabled.
Provider<NotifierNode<BoolSettingController>> flagProvider(const char* name,
                                                           bool (AppStorage::*get)() const,
                                                           BoolSettingController::Save save) {
  return notifierProvider<BoolSettingController>(name, [get, save](AppScope& scope) {
    // Bound as a reference to the value held by the storage provider, so no extra copy is made
    // before it is handed to the controller.
    const std::shared_ptr<AppStorage>& storage = scope.read(appStorageProvider);
    // Calls the member-function pointer on the storage object. For example, for lockAdultProvider
    // this is storage->lockAdult().
    return std::make_unique<BoolSettingController>(storage, ((*storage).*get)(), save);
  });
}

}  // namespace

const Provider<NotifierNode<LocaleController>> localeProvider =
    settingProvider<LocaleController>("locale");
const Provider<NotifierNode<AccentController>> accentIndexProvider =
    settingProvider<AccentController>("accentIndex");
const Provider<NotifierNode<EpgEnabledController>> epgEnabledProvider =
    settingProvider<EpgEnabledController>("epgEnabled");
const Provider<NotifierNode<StreamFormatController>> streamFormatProvider =
    settingProvider<StreamFormatController>("streamFormat");
const Provider<NotifierNode<LockedChannelsController>> lockedChannelsProvider =
    settingProvider<LockedChannelsController>("lockedChannels");
const Provider<NotifierNode<LockedCategoriesController>> lockedCategoriesProvider =
    settingProvider<LockedCategoriesController>("lockedCategories");

// Each flag pairs a getter with its matching setter. A getter mixed with another key's setter
// would read one preference and write another.
const Provider<NotifierNode<BoolSettingController>> lockAdultProvider =
    flagProvider("lockAdult", &AppStorage::lockAdult, &AppStorage::setLockAdult);
const Provider<NotifierNode<BoolSettingController>> hideAdultProvider =
    flagProvider("hideAdult", &AppStorage::hideAdult, &AppStorage::setHideAdult);
const Provider<NotifierNode<BoolSettingController>> hideDeadStreamsProvider =
    flagProvider("hideDeadStreams", &AppStorage::hideDeadStreams, &AppStorage::setHideDeadStreams);
const Provider<NotifierNode<BoolSettingController>> compactChannelsProvider =
    flagProvider("compactChannels", &AppStorage::compactChannels, &AppStorage::setCompactChannels);
const Provider<NotifierNode<BoolSettingController>> autoplayNextProvider =
    flagProvider("autoplayNext", &AppStorage::autoplayNext, &AppStorage::setAutoplayNext);
const Provider<NotifierNode<BoolSettingController>> hwDecodeProvider =
    flagProvider("hwDecode", &AppStorage::hwDecode, &AppStorage::setHwDecode);
const Provider<NotifierNode<BoolSettingController>> resumePlaybackProvider =
    flagProvider("resumePlayback", &AppStorage::resumePlayback, &AppStorage::setResumePlayback);

const Provider<NotifierNode<AutoHideControlsController>> autoHideControlsProvider =
    settingProvider<AutoHideControlsController>("autoHideControls");
const Provider<NotifierNode<AudioBoostController>> audioBoostProvider =
    settingProvider<AudioBoostController>("audioBoost");
const Provider<NotifierNode<BufferProfileController>> bufferProfileProvider =
    settingProvider<BufferProfileController>("bufferProfile");
const Provider<NotifierNode<ScreenLayoutController>> screenLayoutProvider =
    settingProvider<ScreenLayoutController>("screenLayout");
const Provider<NotifierNode<SleepTimerController>> sleepTimerMinutesProvider =
    settingProvider<SleepTimerController>("sleepTimerMinutes");

}  // namespace orvane
