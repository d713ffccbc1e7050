#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

namespace orvane {

// The app's background behind every page.
inline constexpr QRgb kAppBackground = 0xFF070B10;

// Loads the packaged Sora and Manrope fonts; returns how many font files were registered.
int loadPackagedFonts();

// Entry of the app library: the runner hands over its top-level window and the command-line
// arguments (kept, not read). The app fills the window with its root element.
void startApp(QWidget* window, const QStringList& arguments);

}  // namespace orvane
