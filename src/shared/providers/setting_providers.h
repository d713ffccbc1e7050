/*
 * Declares the global provider constants for every local setting; setting_providers.cpp defines
 * them and creates their controllers. A screen reads or watches one of these to get its
 * controller, calls the controller's setter to change the value, and hears valueChanged once the
 * write has finished. The seven flag providers all produce the same BoolSettingController type, so
 * only the constant tells them apart.
 */
#pragma once

#include "shared/providers/app_scope.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

// Preferences.
extern const Provider<NotifierNode<LocaleController>> localeProvider;
extern const Provider<NotifierNode<AccentController>> accentIndexProvider;
extern const Provider<NotifierNode<EpgEnabledController>> epgEnabledProvider;
extern const Provider<NotifierNode<StreamFormatController>> streamFormatProvider;
extern const Provider<NotifierNode<LockedChannelsController>> lockedChannelsProvider;
extern const Provider<NotifierNode<LockedCategoriesController>> lockedCategoriesProvider;

// Flags of the settings box.
extern const Provider<NotifierNode<BoolSettingController>> lockAdultProvider;
extern const Provider<NotifierNode<BoolSettingController>> hideAdultProvider;
extern const Provider<NotifierNode<BoolSettingController>> hideDeadStreamsProvider;
extern const Provider<NotifierNode<BoolSettingController>> compactChannelsProvider;
extern const Provider<NotifierNode<BoolSettingController>> autoplayNextProvider;
extern const Provider<NotifierNode<BoolSettingController>> hwDecodeProvider;
extern const Provider<NotifierNode<BoolSettingController>> resumePlaybackProvider;

// Other settings of the settings box.
extern const Provider<NotifierNode<AutoHideControlsController>> autoHideControlsProvider;
extern const Provider<NotifierNode<AudioBoostController>> audioBoostProvider;
extern const Provider<NotifierNode<BufferProfileController>> bufferProfileProvider;
extern const Provider<NotifierNode<ScreenLayoutController>> screenLayoutProvider;
extern const Provider<NotifierNode<SleepTimerController>> sleepTimerMinutesProvider;

}  // namespace orvane
