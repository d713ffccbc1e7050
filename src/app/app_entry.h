#pragma once

#include <QColor>
#include <QStringList>

#include "ui/theme/packaged_fonts.h"

class QWidget;

namespace orvane {

// The app's background behind every page.
inline constexpr QRgb kAppBackground = 0xFF070B10;

// Decoded-image cache limits of the app.
inline constexpr int kImageCacheMaxImages = 220;
inline constexpr qint64 kImageCacheMaxBytes = 0x3000000;

// Makes the runner's top-level window ready for the app: the background colour, the image cache's
// limit; a key sent to the window while it is not active makes it active (its focus then shows).
void prepareAppWindow(QWidget* window);

// Entry of the app library: the runner hands over its top-level window and the command-line
// arguments (kept, not read). The window gets the boot gate, which opens storage and then shows
// the app's root element under its progress cover.
void startApp(QWidget* window, const QStringList& arguments);

}  // namespace orvane
