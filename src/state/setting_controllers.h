#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

#include "storage/app_storage.h"
#include "storage/setting_table.h"
#include "storage/settings_store.h"
#include "core/utils/guarded_task.h"
#include "models/stream_format.h"
#include "state/locked_channels_controller.h"
#include "state/setting_notifier.h"

namespace orvane {

// One setting of the table (setting_table.h): its current value and the write that keeps it.
// A change is first brought to an accepted value and saved; only then is the state replaced, so
// watchers never see an unsaved value; a failed write leaves the state as it was and reaches
// the caller. The named controllers below give the operation its name and nothing else.
template <typename T>
class SettingController : public SettingNotifier {
 public:
  SettingController(std::shared_ptr<AppStorage> storage, const Setting<T>& setting)
      : storage_(std::move(storage)),
        setting_(setting),
        state_(storage_->settings().setting(setting)) {}

  const T& state() const { return state_; }

  QCoro::Task<void> set(T value) {
    const std::shared_ptr<AppStorage> storage = storage_;
    T accepted = setting_.accept(std::move(value));
    co_await guarded(this, storage->settings().writeSetting(setting_, accepted));
    if (state_ == accepted) co_return;
    state_ = std::move(accepted);
    Q_EMIT valueChanged();
  }

 private:
  std::shared_ptr<AppStorage> storage_;
  const Setting<T>& setting_;
  T state_;
};

// A flag of the settings box; seven providers share it, each with its own setting.
class BoolSettingController : public SettingController<bool> {
 public:
  using SettingController::SettingController;
  QCoro::Task<void> setEnabled(bool enabled) { return set(enabled); }
};

class LocaleController : public SettingController<QString> {
 public:
  explicit LocaleController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::locale) {}
  QCoro::Task<void> setLocale(QString code) { return set(std::move(code)); }
};

class AccentController : public SettingController<int> {
 public:
  explicit AccentController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::accentIndex) {}
  QCoro::Task<void> setIndex(int index) { return set(index); }
};

class EpgEnabledController : public SettingController<bool> {
 public:
  explicit EpgEnabledController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::epgEnabled) {}
  QCoro::Task<void> setEnabled(bool enabled) { return set(enabled); }
};

class StreamFormatController : public SettingController<StreamFormat> {
 public:
  explicit StreamFormatController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::streamFormat) {}
  QCoro::Task<void> setFormat(StreamFormat format) { return set(format); }
};

class BufferProfileController : public SettingController<QString> {
 public:
  explicit BufferProfileController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::bufferProfile) {}
  QCoro::Task<void> setProfile(QString profile) { return set(std::move(profile)); }
};

class AutoHideControlsController : public SettingController<int> {
 public:
  explicit AutoHideControlsController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::autoHideControlsSec) {}
  QCoro::Task<void> setSeconds(int seconds) { return set(seconds); }
};

class AudioBoostController : public SettingController<int> {
 public:
  explicit AudioBoostController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::audioBoostPercent) {}
  QCoro::Task<void> setBoost(int percent) { return set(percent); }
};

class SleepTimerController : public SettingController<int> {
 public:
  explicit SleepTimerController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::sleepTimerMinutes) {}
  QCoro::Task<void> setMinutes(int minutes) { return set(minutes); }
};

class ScreenLayoutController : public SettingController<QString> {
 public:
  explicit ScreenLayoutController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::screenLayout) {}
  QCoro::Task<void> setLayout(QString layout) { return set(std::move(layout)); }
};

// Ids of the categories locked behind the parental PIN.
class LockedCategoriesController : public SettingController<QStringList> {
 public:
  explicit LockedCategoriesController(std::shared_ptr<AppStorage> storage)
      : SettingController(std::move(storage), settings::lockedCategories) {}
  QCoro::Task<void> setIds(QStringList ids) { return set(std::move(ids)); }
};

}  // namespace orvane
