#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <array>

namespace orvane {

// Fixed colours of the dark scheme; the accent is the only colour the viewer chooses.
inline constexpr QRgb kThemeBackground = 0xFF070B10;
inline constexpr QRgb kThemeSurface = 0xFF101820;
inline constexpr QRgb kThemeSurfaceHighest = 0xFF0D151E;
inline constexpr QRgb kThemeOutline = 0xFF263746;
inline constexpr QRgb kThemeTertiary = 0xFF54F2DA;
inline constexpr QRgb kThemeError = 0xFFFF6B7A;
inline constexpr QRgb kThemeTextLight = 0xFFF4F7FA;
inline constexpr QRgb kThemeTextMuted = 0xFFA8B6C7;
inline constexpr QRgb kThemeTextFaint = 0xFF6E7F93;
inline constexpr QRgb kThemeProgressTrack = 0xFF243041;

// Surfaces and washes the screens share.
// Wells under covers and row glyphs, darker than a card.
inline constexpr QRgb kThemeSunken = 0xFF0B1118;
// Black veils over pictures and video, used at an alpha.
inline constexpr QRgb kThemeScrim = 0xFF000000;
// White washes over dark surfaces (hover, tracks, hairlines), used at an alpha.
inline constexpr QRgb kThemeGlass = 0xFFFFFFFF;
// Ratings and warnings.
inline constexpr QRgb kThemeGold = 0xFFFFC857;
// Information.
inline constexpr QRgb kThemeSky = 0xFF4DA3FF;

// The four accents the viewer picks from, by index.
inline constexpr std::array<QRgb, 4> kAccentPalette = {0xFF00E8C8, kThemeGold, kThemeSky,
                                                       0xFFFF7A59};
// The start-up accent, before preferences are read.
inline constexpr QRgb kDefaultAccent = kAccentPalette[0];

inline const QString kSoraFamily = QStringLiteral("Sora");
inline const QString kManropeFamily = QStringLiteral("Manrope");

// Widgets follow the accent of the theme around them through their palette's Highlight role.
inline QColor paletteAccent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

// The accent of a stored index; out-of-range indices are clamped to 0..3.
QColor accentForIndex(int index);

// Per-channel linear interpolation from a to b, alpha included (t = 0 gives a).
QColor blendColor(const QColor& a, const QColor& b, double t);

// A theme colour at `alpha` (0..255).
inline QColor themeColor(QRgb rgb, int alpha = 255) {
  QColor color = QColor::fromRgba(rgb);
  color.setAlpha(alpha);
  return color;
}

// The colour with its alpha replaced by `opacity` (0..1).
QColor withOpacity(const QColor& color, double opacity);

// The system's text scale kept inside 1.0..1.3.
double clampTextScale(double systemScale);
// The system's text scale as Qt sees it: the screen's logical DPI over the platform's base DPI.
double systemTextScale();
// clampTextScale(systemTextScale()).
double appTextScale();

// A font of `family` whose glyphs are `size` logical pixels tall at text scale 1, scaled by
// `textScale`. Letter spacing is in logical pixels.
QFont makeAppFont(const QString& family, double size, int weight, double letterSpacing = 0,
                  double textScale = 1.0);

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};
inline constexpr int kTextRoleCount = 15;

struct TextStyle {
  QString family;
  double size = 14;
  int weight = 400;
  double letterSpacing = 0;
  double lineHeight = 1.0;  // line box as a multiple of the size
  QColor color;

  QFont font(double textScale = 1.0) const {
    return makeAppFont(family, size, weight, letterSpacing, textScale);
  }
  bool operator==(const TextStyle&) const = default;
};

struct ColorScheme {
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor onSecondary;
  QColor tertiary;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  QColor surfaceContainerHighest;
  QColor outline;
};

struct AppBarStyle {
  QColor background;
  double elevation = 0;
  double scrolledUnderElevation = 0;
  QColor iconColor;
  TextRole titleRole = TextRole::titleLarge;
  bool centerTitle = false;
};

struct DialogStyle {
  QColor fill;
  double elevation = 0;
  QColor shadow;
  double radius = 0;
  QColor border;
  double borderWidth = 0;
};

struct TextFieldStyle {
  QColor fill;
  double paddingH = 0;
  double paddingV = 0;
  double radius = 0;
  QColor border;
  QColor enabledBorder;
  double borderWidth = 1;
  QColor focusedBorder;
  double focusedBorderWidth = 1;
  QColor errorBorder;
  double errorBorderWidth = 1;
  double focusedErrorBorderWidth = 1;
  QColor label;
  QColor floatingLabel;
  int floatingLabelWeight = 400;
  QColor hint;
};

struct ButtonStyle {
  QColor fill;  // invalid for buttons without a fill
  QColor text;
  double textSize = 14;
  int textWeight = 500;
  double letterSpacing = 0;
  double paddingH = 0;
  double paddingV = 0;
  double radius = 0;
  double elevation = 0;
  QColor shadow;
  QColor border;  // invalid for buttons without a border
  QColor disabledFill;
  QColor disabledText;
};

struct ProgressStyle {
  QColor color;
  QColor track;
};

struct DividerStyle {
  QColor color;
  double thickness = 1;
};

struct ScrollbarStyle {
  double thickness = 0;
  double radius = 0;
  QColor thumb;
  QColor thumbActive;  // hovered or dragged
  double crossAxisMargin = 0;
  double mainAxisMargin = 0;
};

struct SnackBarStyle {
  bool floating = true;
  QColor fill;
  QColor text;
  QColor action;
  double elevation = 0;
  double radius = 0;
  QColor border;
  double borderWidth = 0;
};

// The dark theme built from one accent: colours, type roles and component styles.
struct AppTheme {
  QColor accent;
  QColor background;
  ColorScheme scheme;
  std::array<TextStyle, kTextRoleCount> textStyles;
  double textScale = 1.0;

  AppBarStyle appBar;
  DialogStyle dialog;
  TextFieldStyle textField;
  ButtonStyle raisedButton;
  ButtonStyle filledButton;
  ButtonStyle outlinedButton;
  ButtonStyle textButton;
  ProgressStyle progress;
  DividerStyle divider;
  ScrollbarStyle scrollbar;
  SnackBarStyle snackBar;

  const TextStyle& textStyle(TextRole role) const { return textStyles[int(role)]; }
  // The role's font at the theme's text scale.
  QFont font(TextRole role) const { return textStyle(role).font(textScale); }
  // Window, text and highlight roles; Highlight carries the accent for widgets that follow it.
  QPalette palette() const;
  // Component styles applied to Qt's stock widgets (line edits, push buttons, scroll bars,
  // progress bars, dividers). Push buttons pick a look with the "buttonStyle" property:
  // "filled", "outlined" or "text"; anything else is the raised look.
  QString styleSheet() const;
};

// The dark theme for `accent`, with the system text scale clamped to 1.0..1.3.
AppTheme buildAppTheme(const QColor& accent, double systemScale = 1.0);

}  // namespace orvane
