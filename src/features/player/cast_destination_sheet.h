#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/utils/l10n.h"
#include "features/player/player_sheet_rows.h"

class QWidget;

namespace orvane {

// Where the picture can go, as a choice titled "cast_to_tv": stopping the cast (only while one
// runs), a device (only when one can be chosen) and screen mirroring. Gives the choice, or none
// when the sheet is dismissed.
QCoro::Task<std::optional<player_sheets::CastDestination>> showCastDestinationSheet(
    bool castAvailable, bool casting, QWidget* context, L10n l10n,
    std::optional<QString> deviceName = std::nullopt);

}  // namespace orvane
