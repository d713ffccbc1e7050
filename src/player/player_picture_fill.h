#pragma once

#include <QString>

namespace orvane {

// How the picture fills the player's video area.
enum class PlayerAspectMode { fit, fill, r16_9, r4_3, r18_9, r21_9, stretch };

// The stored form of a mode: "fit", "fill", "16:9", "4:3", "18:9", "21:9", "stretch".
inline QString storedAspectMode(PlayerAspectMode mode) {
  switch (mode) {
    case PlayerAspectMode::fit:
      return QStringLiteral("fit");
    case PlayerAspectMode::fill:
      return QStringLiteral("fill");
    case PlayerAspectMode::r16_9:
      return QStringLiteral("16:9");
    case PlayerAspectMode::r4_3:
      return QStringLiteral("4:3");
    case PlayerAspectMode::r18_9:
      return QStringLiteral("18:9");
    case PlayerAspectMode::r21_9:
      return QStringLiteral("21:9");
    case PlayerAspectMode::stretch:
      return QStringLiteral("stretch");
  }
  return QStringLiteral("fit");
}

}  // namespace orvane
