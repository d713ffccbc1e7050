#pragma once

#include <QSizeF>

class QWidget;

namespace orvane {

// The layout family of the running system.
enum class AppLayoutMode { desktop };

// Always desktop; the screen-layout setting does not change it.
AppLayoutMode layoutModeOf(const QWidget* context = nullptr);
// The live, movie and series screens always browse with a rail.
bool usesRailBrowse(const QWidget* context = nullptr);

// The home hub stacks its doors when the screen is narrower than 600 or taller than wide.
bool hubUsesStackedDoors(const QSizeF& size);
bool hubUsesStackedDoors(const QWidget* context);

// The greatest height of the hub's door block: a share of `base` within the family's range,
// then kept within 0..limit.
double hubDoorBlockMaxHeight(bool stacked, double limit, double base);

}  // namespace orvane
