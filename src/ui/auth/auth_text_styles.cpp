/*
 * Builds the sign-in heading and body text styles from a size and a colour.
 */
#include "ui/auth/auth_text_styles.h"

namespace orvane {

TextStyle authHeading(double size, const QColor& color) {
  // The letter spacing scales with the size, so a 20 px heading gets -0.12 and a 30 px heading
  // gets -0.18.
  return {kSoraFamily, size, 700, -0.006 * size, 1.15, color};
}

TextStyle authBody(double size, const QColor& color) {
  return {kManropeFamily, size, 500, 0, 1.45, color};
}

}  // namespace orvane
