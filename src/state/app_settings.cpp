/*
 * Builds each named setting controller once over the shared storage and makes boolean flag
 * controllers on demand, caching them by key so repeated flag() calls return the same object.
 */
#include "state/app_settings.h"

#include "storage/app_storage.h"
#include "state/setting_controllers.h"

namespace orvane {

AppSettings::AppSettings(std::shared_ptr<AppStorage> storage)
    : storage_(std::move(storage)),
      locale_(std::make_unique<LocaleController>(storage_)),
      accent_(std::make_unique<AccentController>(storage_)),
      epgEnabled_(std::make_unique<EpgEnabledController>(storage_)),
      streamFormat_(std::make_unique<StreamFormatController>(storage_)),
      lockedChannels_(std::make_unique<LockedChannelsController>(storage_)),
      lockedCategories_(std::make_unique<LockedCategoriesController>(storage_)),
      autoHideControls_(std::make_unique<AutoHideControlsController>(storage_)),
      audioBoost_(std::make_unique<AudioBoostController>(storage_)),
      bufferProfile_(std::make_unique<BufferProfileController>(storage_)),
      screenLayout_(std::make_unique<ScreenLayoutController>(storage_)),
      sleepTimer_(std::make_unique<SleepTimerController>(storage_)) {}

AppSettings::~AppSettings() = default;

BoolSettingController& AppSettings::flag(const Setting<bool>& setting) const {
  // operator[] inserts an empty slot for a new key; the controller is made only then.
  std::unique_ptr<BoolSettingController>& slot = flags_[QString::fromLatin1(setting.key)];
  if (!slot) slot = std::make_unique<BoolSettingController>(storage_, setting);
  return *slot;
}

}  // namespace orvane
