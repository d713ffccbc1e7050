#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "models/stream_format.h"

namespace orvane {

// Where a local setting is kept: the preference store or the settings box.
enum class SettingHome { preferences, settingsBox };

// One local setting, described once: where and under which key it is kept, its value when
// nothing (or a value of another kind) is stored, and the values it accepts. A value outside
// `accepted` reads and saves as the fallback; with no accepted values any value is kept.
template <typename T>
struct Setting {
  SettingHome home;
  const char* key;
  T fallback;
  QList<T> accepted;

  T accept(T value) const {
    return accepted.isEmpty() || accepted.contains(value) ? value : fallback;
  }
};

// The local settings. A new setting is one line here; a flag then reaches its readers through
// `AppSettings::flag` (state/app_settings.h) with nothing else to add.
namespace settings {

using enum SettingHome;

inline const Setting<QString> locale{preferences, "locale", QStringLiteral("tr"), {}};
// Users clamp the index where they use it.
inline const Setting<int> accentIndex{preferences, "accent_index", 0, {}};
inline const Setting<bool> epgEnabled{preferences, "epg_enabled", true, {}};
inline const Setting<StreamFormat> streamFormat{preferences, "stream_format", StreamFormat::ts, {}};
inline const Setting<QStringList> lockedChannels{preferences, "locked_channels", {}, {}};
inline const Setting<QStringList> lockedCategories{preferences, "locked_categories", {}, {}};

inline const Setting<bool> lockAdult{settingsBox, "lock_adult", false, {}};
inline const Setting<bool> hideAdult{settingsBox, "hide_adult", false, {}};
inline const Setting<bool> hideDeadStreams{settingsBox, "hide_dead_streams", true, {}};
inline const Setting<bool> compactChannels{settingsBox, "compact_channels", false, {}};
inline const Setting<bool> resumePlayback{settingsBox, "resume_playback", true, {}};
inline const Setting<bool> autoplayNext{settingsBox, "autoplay_next", true, {}};
inline const Setting<bool> hwDecode{settingsBox, "hw_decode", true, {}};
inline const Setting<int> autoHideControlsSec{settingsBox, "auto_hide_controls", 4, {3, 5, 8}};
inline const Setting<int> audioBoostPercent{settingsBox, "audio_boost_percent", 100,
                                            {100, 125, 150, 200}};
inline const Setting<QString> bufferProfile{
    settingsBox, "buffer_profile", QStringLiteral("normal"),
    {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")}};
inline const Setting<QString> screenLayout{
    settingsBox, "screen_layout", QStringLiteral("auto"),
    {QStringLiteral("portrait"), QStringLiteral("landscape"), QStringLiteral("auto")}};
// Minutes until playback stops, 0 for off.
inline const Setting<int> sleepTimerMinutes{settingsBox, "sleep_timer_minutes", 0, {}};
// The player's last aspect choice in its stored form ("fit", "16:9", ...); nothing reads it.
inline const Setting<QString> playerAspectMode{settingsBox, "player_aspect_mode",
                                               QStringLiteral("fit"), {}};

}  // namespace settings

}  // namespace orvane
