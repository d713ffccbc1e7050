/*
 * Turns a PlayerIcon into its SVG resource path and paints it through paintSvgIcon, sized, centred
 * and tinted; speakerIcon picks the speaker icon for a volume level.
 */
#include "features/player/player_icons.h"

#include <QString>

#include <array>

#include "ui/svg_icon.h"

namespace orvane {

namespace {

// The table is indexed by the enum's value, so its 30 entries must follow PlayerIcon member for
// member: adding or moving an icon needs the same change in both places. The table is built once,
// on the first call.
QString playerIconPath(PlayerIcon icon) {
  // In the order of PlayerIcon.
  static const std::array<QString, 30> kPaths = {
      QStringLiteral(":/assets/icons/player/back.svg"),
      QStringLiteral(":/assets/icons/player/high_quality.svg"),
      QStringLiteral(":/assets/icons/player/captions.svg"),
      QStringLiteral(":/assets/icons/player/captions_off.svg"),
      QStringLiteral(":/assets/icons/player/audio_track.svg"),
      QStringLiteral(":/assets/icons/player/moon.svg"),
      QStringLiteral(":/assets/icons/player/cast.svg"),
      QStringLiteral(":/assets/icons/player/cast_connected.svg"),
      QStringLiteral(":/assets/icons/player/star.svg"),
      QStringLiteral(":/assets/icons/player/star_filled.svg"),
      QStringLiteral(":/assets/icons/player/fullscreen.svg"),
      QStringLiteral(":/assets/icons/player/fullscreen_exit.svg"),
      QStringLiteral(":/assets/icons/player/fit_screen.svg"),
      QStringLiteral(":/assets/icons/player/crop.svg"),
      QStringLiteral(":/assets/icons/player/expand.svg"),
      QStringLiteral(":/assets/icons/player/picture_frame.svg"),
      QStringLiteral(":/assets/icons/player/minimise.svg"),
      QStringLiteral(":/assets/icons/player/skip_previous.svg"),
      QStringLiteral(":/assets/icons/player/skip_next.svg"),
      QStringLiteral(":/assets/icons/player/replay10.svg"),
      QStringLiteral(":/assets/icons/player/forward10.svg"),
      QStringLiteral(":/assets/icons/player/play.svg"),
      QStringLiteral(":/assets/icons/player/pause.svg"),
      QStringLiteral(":/assets/icons/player/list.svg"),
      QStringLiteral(":/assets/icons/player/speaker_off.svg"),
      QStringLiteral(":/assets/icons/player/speaker.svg"),
      QStringLiteral(":/assets/icons/player/speaker_low.svg"),
      QStringLiteral(":/assets/icons/player/speaker_high.svg"),
      QStringLiteral(":/assets/icons/player/sun.svg"),
      QStringLiteral(":/assets/icons/player/history.svg"),
  };
  return kPaths[size_t(icon)];
}

}  // namespace

// Level 0 is the crossed-out speaker, 1 the plain speaker and 2 the low one; 3 and any other
// value, negatives included, give the high speaker.
PlayerIcon speakerIcon(int level) {
  switch (level) {
    case 0:
      return PlayerIcon::speakerOff;
    case 1:
      return PlayerIcon::speaker;
    case 2:
      return PlayerIcon::speakerLow;
    default:
      return PlayerIcon::speakerHigh;
  }
}

void paintPlayerIcon(QPainter& painter, PlayerIcon icon, const QRectF& rect, double size,
                     const QColor& color) {
  paintSvgIcon(painter, playerIconPath(icon), rect, size, color);
}

}  // namespace orvane
