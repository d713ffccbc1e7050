#pragma once

namespace orvane {

// Loads the packaged Sora and Manrope fonts; returns how many font files were registered.
int loadPackagedFonts();

}  // namespace orvane
