#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "core/platform/device_info.h"

namespace orvane {

class PreferenceStore;

inline constexpr const char* kDeviceLabelKey = "orv_device_label";
inline constexpr const char* kDeviceLabelVersionKey = "orv_device_label_v";
inline constexpr int kDeviceLabelVersion = 2;
inline constexpr int kDeviceLabelMaxLength = 80;

// The readable name of this computer, kept in the preferences: a current stored label is
// returned as it is; otherwise one is built from the device information as
// family + " " + name + " (" + product + ")" (parts left out when empty), cleaned, stored with
// the current version and returned. A label equal to the bare family name is built again at the
// next call. `family` and `readInfo` come from the platform unless given.
QCoro::Task<QString> resolveDeviceLabel(std::shared_ptr<PreferenceStore> prefs,
                                        QString family = platformFamilyName(),
                                        std::function<DeviceInfo()> readInfo = readDeviceInfo);

}  // namespace orvane
