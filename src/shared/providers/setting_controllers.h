#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "core/storage/app_storage.h"
#include "core/utils/guarded_task.h"
#include "shared/models/stream_format.h"

namespace orvane {

// The signal every setting controller shares (templates cannot declare signals).
class SettingNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  void valueChanged();
};

// One local setting: its current value and the write that keeps it. An operation first waits
// for the write and only then replaces the state, so watchers never see an unsaved value; a
// failed write leaves the state as it was and reaches the caller.
template <typename T>
class SettingController : public SettingNotifier {
 public:
  const T& state() const { return state_; }

 protected:
  SettingController(std::shared_ptr<AppStorage> storage, T initial)
      : storage_(std::move(storage)), state_(std::move(initial)) {}

  // `save` writes `value`; the state follows once it has.
  QCoro::Task<void> write(T value, std::function<QCoro::Task<void>(AppStorage&, T)> save) {
    const std::shared_ptr<AppStorage> storage = storage_;
    co_await guarded(this, save(*storage, value));
    if (state_ == value) co_return;
    state_ = std::move(value);
    Q_EMIT valueChanged();
  }

  AppStorage& storage() const { return *storage_; }

 private:
  std::shared_ptr<AppStorage> storage_;
  T state_;
};

// A flag of the settings box; seven providers share it, each with its own key's setter.
class BoolSettingController : public SettingController<bool> {
 public:
  using Save = QCoro::Task<void> (AppStorage::*)(bool);
  BoolSettingController(std::shared_ptr<AppStorage> storage, bool initial, Save save);
  QCoro::Task<void> setEnabled(bool enabled);

 private:
  Save save_;
};

// Language code of the app; preference "locale", "tr" when none.
class LocaleController : public SettingController<QString> {
 public:
  explicit LocaleController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setLocale(QString code);
};

// Accent colour index; preference "accent_index", 0 when none. Users clamp it where they use it.
class AccentController : public SettingController<int> {
 public:
  explicit AccentController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setIndex(int index);
};

// Whether the programme guide is on; preference "epg_enabled", on when none.
class EpgEnabledController : public SettingController<bool> {
 public:
  explicit EpgEnabledController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setEnabled(bool enabled);
};

class StreamFormatController : public SettingController<StreamFormat> {
 public:
  explicit StreamFormatController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setFormat(StreamFormat format);
};

// "low", "normal" or "high"; anything else becomes "normal" (exact comparison).
class BufferProfileController : public SettingController<QString> {
 public:
  explicit BufferProfileController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setProfile(QString profile);
};

// 3, 5 or 8 seconds; anything else becomes 4.
class AutoHideControlsController : public SettingController<int> {
 public:
  explicit AutoHideControlsController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setSeconds(int seconds);
};

// 100, 125, 150 or 200 percent; anything else becomes 100.
class AudioBoostController : public SettingController<int> {
 public:
  explicit AudioBoostController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setBoost(int percent);
};

// Minutes until playback stops, 0 for off; stored as given.
class SleepTimerController : public SettingController<int> {
 public:
  static constexpr const char* kKey = "sleep_timer_minutes";
  explicit SleepTimerController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setMinutes(int minutes);
};

// "portrait", "landscape" or "auto"; anything else becomes "auto" (exact comparison).
class ScreenLayoutController : public SettingController<QString> {
 public:
  explicit ScreenLayoutController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setLayout(QString layout);
};

// Ids of the channels locked behind the parental PIN; the state is a copy of what it was given.
class LockedChannelsController : public SettingController<QStringList> {
 public:
  explicit LockedChannelsController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setIds(QStringList ids);
};

// Ids of the categories locked behind the parental PIN.
class LockedCategoriesController : public SettingController<QStringList> {
 public:
  explicit LockedCategoriesController(std::shared_ptr<AppStorage> storage);
  QCoro::Task<void> setIds(QStringList ids);
};

}  // namespace orvane
