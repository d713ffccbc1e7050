#pragma once

#include <QString>

#include <map>
#include <memory>

#include "storage/setting_table.h"

namespace orvane {

class AccentController;
class AppStorage;
class AudioBoostController;
class AutoHideControlsController;
class BoolSettingController;
class BufferProfileController;
class EpgEnabledController;
class LocaleController;
class LockedCategoriesController;
class LockedChannelsController;
class ScreenLayoutController;
class SleepTimerController;
class StreamFormatController;

// The local settings of the table (setting_table.h) as the pages read and change them: one
// controller per setting, shared by every reader, so a change reaches them all. A flag needs no
// accessor of its own: `flag(settings::compactChannels)` gives its controller, made at its first
// use from the stored value (the boxes are read at open, so that reads no file). Made once by
// the state scope; UI thread only.
class AppSettings {
 public:
  explicit AppSettings(std::shared_ptr<AppStorage> storage);
  ~AppSettings();
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  BoolSettingController& flag(const Setting<bool>& setting) const;

  LocaleController& locale() const { return *locale_; }
  AccentController& accent() const { return *accent_; }
  EpgEnabledController& epgEnabled() const { return *epgEnabled_; }
  StreamFormatController& streamFormat() const { return *streamFormat_; }
  LockedChannelsController& lockedChannels() const { return *lockedChannels_; }
  LockedCategoriesController& lockedCategories() const { return *lockedCategories_; }
  AutoHideControlsController& autoHideControls() const { return *autoHideControls_; }
  AudioBoostController& audioBoost() const { return *audioBoost_; }
  BufferProfileController& bufferProfile() const { return *bufferProfile_; }
  ScreenLayoutController& screenLayout() const { return *screenLayout_; }
  SleepTimerController& sleepTimer() const { return *sleepTimer_; }

 private:
  std::shared_ptr<AppStorage> storage_;
  std::unique_ptr<LocaleController> locale_;
  std::unique_ptr<AccentController> accent_;
  std::unique_ptr<EpgEnabledController> epgEnabled_;
  std::unique_ptr<StreamFormatController> streamFormat_;
  std::unique_ptr<LockedChannelsController> lockedChannels_;
  std::unique_ptr<LockedCategoriesController> lockedCategories_;
  std::unique_ptr<AutoHideControlsController> autoHideControls_;
  std::unique_ptr<AudioBoostController> audioBoost_;
  std::unique_ptr<BufferProfileController> bufferProfile_;
  std::unique_ptr<ScreenLayoutController> screenLayout_;
  std::unique_ptr<SleepTimerController> sleepTimer_;
  // By the setting's key: each library may hold its own copy of the table's entries.
  mutable std::map<QString, std::unique_ptr<BoolSettingController>> flags_;
};

}  // namespace orvane
