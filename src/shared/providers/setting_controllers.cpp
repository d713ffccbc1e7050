/*
 * Defines the settings controllers. Each is a SettingController over one value, read from storage
 * at construction and written through write with the matching AppStorage setter. Some setters
 * first map the value into an allowed set with keptOr, so anything outside it is replaced by a
 * default before it is stored. Locale, accent and EPG read their starting value straight from the
 * preferences under the keys below, with a default when nothing is stored.
 */
#include "shared/providers/setting_controllers.h"

namespace orvane {

namespace {

// Preference keys read by the constructors below.
const QString kLocaleKey = QStringLiteral("locale");
const QString kAccentKey = QStringLiteral("accent_index");
const QString kEpgKey = QStringLiteral("epg_enabled");

// Returns value when it equals one of kept, otherwise fallback; the fallback need not be in kept.
template <typename T>
T keptOr(const T& value, std::initializer_list<T> kept, const T& fallback) {
  for (const T& k : kept) {
    if (k == value) return value;
  }
  return fallback;
}

}  // namespace

BoolSettingController::BoolSettingController(std::shared_ptr<AppStorage> storage, bool initial,
                                             Save save)
    : SettingController(std::move(storage), initial), save_(save) {}

QCoro::Task<void> BoolSettingController::setEnabled(bool enabled) {
  const Save save = save_;
  // save points to an AppStorage member function, which is called on the AppStorage the lambda
  // receives.
  return write(enabled, [save](AppStorage& s, bool v) { return (s.*save)(v); });
}

LocaleController::LocaleController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage,
                        storage->prefs().getString(kLocaleKey).value_or(QStringLiteral("tr"))) {}

QCoro::Task<void> LocaleController::setLocale(QString code) {
  return write(std::move(code), [](AppStorage& s, QString v) { return s.setLocale(std::move(v)); });
}

AccentController::AccentController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, int(storage->prefs().getInt(kAccentKey).value_or(0))) {}

QCoro::Task<void> AccentController::setIndex(int index) {
  return write(index, [](AppStorage& s, int v) { return s.setAccentIndex(v); });
}

EpgEnabledController::EpgEnabledController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->prefs().getBool(kEpgKey).value_or(true)) {}

QCoro::Task<void> EpgEnabledController::setEnabled(bool enabled) {
  return write(enabled, [](AppStorage& s, bool v) { return s.setEpgEnabled(v); });
}

StreamFormatController::StreamFormatController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->streamFormat()) {}

QCoro::Task<void> StreamFormatController::setFormat(StreamFormat format) {
  return write(format, [](AppStorage& s, StreamFormat v) { return s.setStreamFormat(v); });
}

BufferProfileController::BufferProfileController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->bufferProfile()) {}

QCoro::Task<void> BufferProfileController::setProfile(QString profile) {
  // Example: "medium" is stored as "normal", while "low" and "high" pass through.
  QString value =
      keptOr(profile, {QStringLiteral("low"), QStringLiteral("high")}, QStringLiteral("normal"));
  return write(std::move(value),
               [](AppStorage& s, QString v) { return s.setBufferProfile(std::move(v)); });
}

AutoHideControlsController::AutoHideControlsController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->autoHideControlsSec()) {}

QCoro::Task<void> AutoHideControlsController::setSeconds(int seconds) {
  // Only 3, 5 or 8 seconds are kept; for example, 10 is stored as 4.
  return write(keptOr(seconds, {3, 5, 8}, 4),
               [](AppStorage& s, int v) { return s.setAutoHideControlsSec(v); });
}

AudioBoostController::AudioBoostController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->audioBoostPercent()) {}

QCoro::Task<void> AudioBoostController::setBoost(int percent) {
  // Example: 175 is stored as 100, while 125, 150 and 200 pass through.
  return write(keptOr(percent, {125, 150, 200}, 100),
               [](AppStorage& s, int v) { return s.setAudioBoostPercent(v); });
}

SleepTimerController::SleepTimerController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->getSetting<int>(QString::fromLatin1(kKey)).value_or(0)) {}

QCoro::Task<void> SleepTimerController::setMinutes(int minutes) {
  // Minutes are stored as given, without an allowed set.
  return write(minutes, [](AppStorage& s, int v) {
    return s.setSetting(QString::fromLatin1(kKey), BoxValue(v));
  });
}

ScreenLayoutController::ScreenLayoutController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->screenLayout()) {}

QCoro::Task<void> ScreenLayoutController::setLayout(QString layout) {
  // Anything but portrait or landscape becomes auto.
  QString value = keptOr(layout, {QStringLiteral("portrait"), QStringLiteral("landscape")},
                         QStringLiteral("auto"));
  return write(std::move(value),
               [](AppStorage& s, QString v) { return s.setScreenLayout(std::move(v)); });
}

LockedChannelsController::LockedChannelsController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->lockedChannels()) {}

QCoro::Task<void> LockedChannelsController::setIds(QStringList ids) {
  // The ids are stored as given, without filtering or removing duplicates.
  return write(std::move(ids),
               [](AppStorage& s, QStringList v) { return s.setLockedChannels(std::move(v)); });
}

LockedCategoriesController::LockedCategoriesController(std::shared_ptr<AppStorage> storage)
    : SettingController(storage, storage->lockedCategories()) {}

QCoro::Task<void> LockedCategoriesController::setIds(QStringList ids) {
  return write(std::move(ids),
               [](AppStorage& s, QStringList v) { return s.setLockedCategories(std::move(v)); });
}

}  // namespace orvane
