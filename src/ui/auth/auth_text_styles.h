#pragma once

#include <QColor>

#include "ui/theme/app_theme.h"

namespace orvane {

// The two text styles of the sign-in screens. Headings are bold with slightly tightened letters;
// body text is medium weight with airy lines.
TextStyle authHeading(double size, const QColor& color = QColor::fromRgba(kThemeTextLight));
TextStyle authBody(double size, const QColor& color = QColor::fromRgba(kThemeTextMuted));

// The muted grey of the sign-in screens' secondary lines, icons and hints.
inline QColor authMuted() { return QColor::fromRgba(kThemeTextFaint); }
// The sign-in kit's fixed teal: its call to action and profile cards keep it whatever the accent.
inline QColor authTeal() { return QColor::fromRgba(kDefaultAccent); }
// Dark ink on teal.
inline QColor authInk() { return QColor::fromRgba(kThemeBackground); }

}  // namespace orvane
