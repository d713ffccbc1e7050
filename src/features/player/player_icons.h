#pragma once

class QColor;
class QPainter;
class QRectF;

namespace orvane {

// Line icons of the player's overlay: SVG files in assets/icons/player on a 24-unit grid.
enum class PlayerIcon {
  back,
  highQuality,
  captions,
  captionsOff,
  audioTrack,
  moon,
  cast,
  castConnected,
  star,
  starFilled,
  fullscreen,
  fullscreenExit,
  fitScreen,
  crop,
  expand,
  aspectRatio,
  minimise,
  skipPrevious,
  skipNext,
  replay10,
  forward10,
  play,
  pause,
  list,
  speakerOff,
  speaker,
  speakerLow,
  speakerHigh,
  sun,
  history,
};

// Paints `icon` centred in `rect`, `size` logical pixels square, in `color`.
void paintPlayerIcon(QPainter& painter, PlayerIcon icon, const QRectF& rect, double size,
                     const QColor& color);

// The speaker for a level of player_overlay::speakerLevel.
PlayerIcon speakerIcon(int level);

}  // namespace orvane
