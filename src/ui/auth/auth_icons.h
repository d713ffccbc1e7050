#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvane {

// Line icons of the sign-in screens (SVG files in assets/icons/auth), so that they never depend
// on an installed icon theme.
enum class AuthIcon {
  chevronLeft,
  arrowForward,
  plus,
  check,
  close,
  television,
  link,
  person,
  lock,
  eye,
  qrCode,
  wifi,
  wifiOff,
  refresh,
  copy,
  camera,
  send,
  eyeOff,
  key,
  folderOpen,
  qrScanner,
};

// The icon drawn in `color` on a transparent square of `size` logical pixels at ratio `dpr`.
QPixmap paintAuthIcon(AuthIcon icon, int size, const QColor& color, qreal dpr = 1.0);
// The icon in `color` as a QIcon for any caller that takes one.
QIcon authIcon(AuthIcon icon, const QColor& color = Qt::white);

// Any icon's shape filled with one colour, `size` logical pixels square at ratio `dpr`; the kit
// draws the icons it is given in its own ink this way.
QPixmap tintedIcon(const QIcon& icon, int size, const QColor& color, qreal dpr);

}  // namespace orvane
