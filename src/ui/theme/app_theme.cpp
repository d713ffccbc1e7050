/*
 * Builds the application's dark theme from one accent colour and turns it into Qt's forms.
 * buildAppTheme fills the colour scheme, then the fifteen text styles from the type scale, then
 * the component styles, which read the accent it set first. palette() and styleSheet() translate
 * the finished AppTheme into a QPalette and a style sheet string. makeAppFont turns logical-pixel
 * sizes into point sizes by the primary screen's DPI. The colour helpers work per channel on RGB
 * and clamp every result to 0..255.
 */
#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// Logical DPI at which one point-free "pixel" of the design equals one logical pixel.
#ifdef Q_OS_MACOS
constexpr double kBaseDpi = 72.0;
#else
constexpr double kBaseDpi = 96.0;
#endif

// Falls back to kBaseDpi when there is no primary screen or it reports a DPI that is not positive,
// so systemTextScale then gives exactly 1 and makeAppFont never divides by zero.
double screenLogicalDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : kBaseDpi;
  return dpi > 0 ? dpi : kBaseDpi;
}

// Rounds before clamping, so t outside 0..1 extrapolates but stays a valid channel: a=100, b=200,
// t=1.5 gives 250, while t=2 gives 300, clamped to 255.
int lerpChannel(int a, int b, double t) { return safeClamp(qRound(a + (b - a) * t), 0, 255); }

// Alpha is written as the integer 0..255 channel, not as a 0..1 fraction.
QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

// Four significant digits: 15.5 gives "15.5px", 1.8 gives "1.8px" and 1/3 gives "0.3333px".
QString px(double v) { return QString::number(v, 'g', 4) + QStringLiteral("px"); }

// One row of kTypeScale; lineHeight is a multiple of size and letterSpacing is in logical pixels,
// as makeAppFont takes it.
struct ScaleEntry {
  double size;
  double lineHeight;
  double letterSpacing;
  int weight;
};

// The standard type scale: size, line height (as a multiple), letter spacing, weight.
constexpr std::array<ScaleEntry, kTextRoleCount> kTypeScale = {{
    {57, 64.0 / 57, -0.25, 400},  // displayLarge
    {45, 52.0 / 45, 0, 400},      // displayMedium
    {36, 44.0 / 36, 0, 400},      // displaySmall
    {32, 40.0 / 32, 0, 400},      // headlineLarge
    {28, 36.0 / 28, 0, 400},      // headlineMedium
    {24, 32.0 / 24, 0, 400},      // headlineSmall
    {22, 28.0 / 22, 0, 400},      // titleLarge
    {16, 24.0 / 16, 0.15, 500},   // titleMedium
    {14, 20.0 / 14, 0.1, 500},    // titleSmall
    {16, 24.0 / 16, 0.5, 400},    // bodyLarge
    {14, 20.0 / 14, 0.25, 400},   // bodyMedium
    {12, 16.0 / 12, 0.4, 400},    // bodySmall
    {14, 20.0 / 14, 0.1, 500},    // labelLarge
    {12, 16.0 / 12, 0.5, 500},    // labelMedium
    {11, 16.0 / 11, 0.5, 500},    // labelSmall
}};

// Starts every role from its kTypeScale row in Sora with the light text colour, then overrides the
// roles that depart from it; indexing by i relies on kTypeScale being listed in TextRole order.
std::array<TextStyle, kTextRoleCount> buildTextStyles() {
  std::array<TextStyle, kTextRoleCount> styles;
  for (int i = 0; i < kTextRoleCount; ++i) {
    const ScaleEntry& e = kTypeScale[i];
    styles[i] = {kSoraFamily,     e.size,       e.weight,
                 e.letterSpacing, e.lineHeight, QColor::fromRgba(kThemeTextLight)};
  }
  auto at = [&](TextRole r) -> TextStyle& { return styles[int(r)]; };
  const double displaySpacing[] = {-1.4, -1.1, -0.8};
  // The three display roles are consecutive in TextRole, so displayLarge + i reaches displayMedium
  // and displaySmall; each gets weight 800 and tighter spacing, e.g. displayMedium goes from 0 to
  // -1.1.
  for (int i = 0; i < 3; ++i) {
    TextStyle& s = styles[int(TextRole::displayLarge) + i];
    s.weight = 800;
    s.letterSpacing = displaySpacing[i];
  }
  // Replaces the table's 64/57 ratio with a tighter 1.05 line box.
  at(TextRole::displayLarge).lineHeight = 1.05;
  for (TextRole r : {TextRole::headlineLarge, TextRole::headlineMedium, TextRole::headlineSmall,
                     TextRole::titleLarge})
    at(r).weight = 700;
  at(TextRole::titleMedium).weight = 600;
  at(TextRole::titleSmall).weight = 600;
  // The body roles and labelLarge switch to Manrope; labelMedium and labelSmall stay in Sora.
  for (TextRole r :
       {TextRole::bodyLarge, TextRole::bodyMedium, TextRole::bodySmall, TextRole::labelLarge})
    at(r).family = kManropeFamily;
  at(TextRole::bodyLarge).lineHeight = 1.35;
  at(TextRole::bodyMedium).lineHeight = 1.35;
  at(TextRole::labelLarge).weight = 700;
  at(TextRole::labelLarge).letterSpacing = 0.2;
  // Only these three roles get dimmer colours; every other role keeps kThemeTextLight.
  at(TextRole::titleSmall).color = QColor::fromRgba(kThemeTextMuted);
  at(TextRole::bodyMedium).color = QColor::fromRgba(kThemeTextMuted);
  at(TextRole::bodySmall).color = QColor::fromRgba(kThemeTextFaint);
  return styles;
}

// Reads t.accent, so the accent must be set before this runs. Brace-initialised styles take their
// values in field order, e.g. the dialog is fill, elevation 12, shadow, radius 28, border and
// border width 1.
void buildComponentStyles(AppTheme& t) {
  const QColor accent = t.accent;
  const QColor bg = QColor::fromRgba(kThemeBackground);
  const QColor light = QColor::fromRgba(kThemeTextLight);
  const QColor outline = QColor::fromRgba(kThemeOutline);
  const QColor error = QColor::fromRgba(kThemeError);

  t.appBar = {Qt::transparent, 0, 0, light, TextRole::titleLarge, false};
  t.dialog = {QColor::fromRgba(kThemeSurface), 12, withOpacity(accent, 0.25), 28,
              withOpacity(accent, 0.22),       1};

  TextFieldStyle& f = t.textField;
  f.fill = withOpacity(bg, 0.55);
  f.paddingH = 18;
  f.paddingV = 16;
  f.radius = 14;
  f.border = outline;
  f.enabledBorder = withOpacity(outline, 0.9);
  f.borderWidth = 1;
  f.focusedBorder = accent;
  f.focusedBorderWidth = 1.8;
  f.errorBorder = error;
  f.errorBorderWidth = 1;
  f.focusedErrorBorderWidth = 1.6;
  f.label = QColor::fromRgba(kThemeTextMuted);
  f.floatingLabel = accent;
  f.floatingLabelWeight = 600;
  f.hint = QColor::fromRgba(kThemeTextFaint);

  ButtonStyle& raised = t.raisedButton;
  raised.fill = accent;
  raised.text = bg;
  raised.textSize = 15.5;
  raised.textWeight = 800;
  raised.letterSpacing = 0.2;
  raised.paddingH = 26;
  raised.paddingV = 16;
  raised.radius = 14;
  raised.elevation = 6;
  raised.shadow = withOpacity(accent, 0.55);
  raised.disabledFill = withOpacity(accent, 0.35);
  raised.disabledText = withOpacity(bg, 0.7);

  // Copies every raised field, so it must follow the raised setup above; only the shadow then
  // differs.
  t.filledButton = raised;
  t.filledButton.shadow = withOpacity(accent, 0.45);

  // No fill is set, so fill stays invalid and buttonSheet writes a transparent background and no
  // pressed rule.
  ButtonStyle& outlined = t.outlinedButton;
  outlined.text = light;
  outlined.textSize = 14;
  outlined.textWeight = 700;
  outlined.paddingH = 20;
  outlined.paddingV = 15;
  outlined.radius = 14;
  outlined.border = withOpacity(accent, 0.45);
  outlined.disabledText = withOpacity(light, 0.38);

  // Neither fill nor border is set: the sheet gives it a transparent background and border: none.
  ButtonStyle& text = t.textButton;
  text.text = accent;
  text.textSize = 14;
  text.textWeight = 700;
  text.paddingH = 12;
  text.paddingV = 8;
  text.radius = 14;
  text.disabledText = withOpacity(accent, 0.38);

  t.progress = {accent, QColor::fromRgba(kThemeProgressTrack)};
  t.divider = {withOpacity(outline, 0.85), 1};
  // In field order: thickness 6, radius 8, thumb, thumbActive, cross-axis margin 2, main-axis
  // margin 6; styleSheet caps the radius 8 at half the thickness, 3.
  t.scrollbar = {6,
                 8,
                 withOpacity(QColor::fromRgba(kThemeTextFaint), 0.42),
                 withOpacity(QColor::fromRgba(kThemeTextFaint), 0.72),
                 2,
                 6};
  // In field order: floating, fill, text, action in the accent, elevation 8, radius 14, border and
  // border width 1.
  t.snackBar = {
      true, QColor::fromRgba(kThemeSurfaceHighest), light, accent, 8, 14, withOpacity(accent, 0.25),
      1};
}

// Emits up to three rules for one QPushButton selector: the normal look, a pressed rule only when
// there is a fill (darker(112) divides its value by 1.12), and a disabled rule that falls back to
// the normal text colour and a transparent background. Only the font size is multiplied by
// textScale; padding and radius are not. An empty selector gives plain QPushButton rules.
QString buttonSheet(const QString& selector, const ButtonStyle& b, double textScale) {
  const QString base = QStringLiteral("QPushButton%1").arg(selector);
  QString s =
      base + QStringLiteral(
                 " { color: %1; background: %2; border: %3; border-radius: %4; "
                 "padding: %5 %6; font-family: %7; font-size: %8; "
                 "font-weight: %9; }\n")
                 .arg(rgba(b.text), b.fill.isValid() ? rgba(b.fill) : QStringLiteral("transparent"),
                      b.border.isValid() ? QStringLiteral("1px solid ") + rgba(b.border)
                                         : QStringLiteral("none"),
                      px(b.radius), px(b.paddingV), px(b.paddingH), kManropeFamily,
                      px(b.textSize * textScale), QString::number(b.textWeight));
  if (b.fill.isValid())
    s += base + QStringLiteral(":pressed { background: %1; }\n").arg(rgba(b.fill.darker(112)));
  s += base +
       QStringLiteral(":disabled { color: %1; background: %2; }\n")
           .arg(rgba(b.disabledText.isValid() ? b.disabledText : b.text),
                b.disabledFill.isValid() ? rgba(b.disabledFill) : QStringLiteral("transparent"));
  return s;
}

}  // namespace

// Clamps rather than wraps: -1 gives entry 0 and 7 gives entry 3.
QColor accentForIndex(int index) {
  return QColor::fromRgba(kAccentPalette[safeClamp(index, 0, int(kAccentPalette.size()) - 1)]);
}

// Both colours go to RGB first so their channels are comparable; t=0.5 from (0,0,0,255) to
// (255,255,255,255) gives (128,128,128,255), since qRound(127.5) is 128.
QColor blendColor(const QColor& a, const QColor& b, double t) {
  const QColor x = a.toRgb();
  const QColor y = b.toRgb();
  return QColor(lerpChannel(x.red(), y.red(), t), lerpChannel(x.green(), y.green(), t),
                lerpChannel(x.blue(), y.blue(), t), lerpChannel(x.alpha(), y.alpha(), t));
}

// opacity 0.55 gives qRound(140.25) = 140; values below 0 or above 1 give 0 or 255.
QColor withOpacity(const QColor& color, double opacity) {
  QColor c = color.toRgb();
  c.setAlpha(safeClamp(qRound(opacity * 255), 0, 255));
  return c;
}

// NaN or infinity gives 1.0; otherwise 0.8 becomes 1.0 and 1.5 becomes 1.3, so text never drops
// below the design size.
double clampTextScale(double systemScale) {
  if (!std::isfinite(systemScale)) return 1.0;
  return safeClamp(systemScale, 1.0, 1.3);
}

// A 120 DPI screen gives 120/96 = 1.25 outside macOS; on macOS the same ratio is taken over 72.
double systemTextScale() { return screenLogicalDpi() / kBaseDpi; }

double appTextScale() { return clampTextScale(systemTextScale()); }

QFont makeAppFont(const QString& family, double size, int weight, double letterSpacing,
                  double textScale) {
  // At text scale 1 on a 96 DPI screen, size 14 becomes 14 × 72 / 96 = 10.5 pt; at scale 1.25 on
  // that screen it becomes 13.125 pt.
  QFont font(family);
  // Point size chosen so that the glyphs come out at `size` logical pixels on this screen.
  font.setPointSizeF(size * textScale * 72.0 / screenLogicalDpi());
  // Weights outside 100..900 are clamped before the cast, so 950 becomes 900.
  font.setWeight(QFont::Weight(safeClamp(weight, 100, 900)));
  // Always set, also 0: a font that leaves the spacing open takes the application font's when it
  // is drawn on a widget but not when it is measured alone, and measured text then gets clipped.
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  // Hinting is off, so glyphs are not snapped to the pixel grid at these fractional point sizes.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// Sets the same colours in the Active, Inactive and Disabled groups, then dims the Disabled
// group's three text roles to the faint colour; that pass must come after the loop, which would
// otherwise overwrite it. Highlight carries scheme.primary, the accent that paletteAccent reads.
QPalette AppTheme::palette() const {
  QPalette p;
  const QColor light = QColor::fromRgba(kThemeTextLight);
  const QColor faint = QColor::fromRgba(kThemeTextFaint);
  const QColor outline = QColor::fromRgba(kThemeOutline);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, background);
    p.setColor(group, QPalette::WindowText, light);
    p.setColor(group, QPalette::Base, scheme.surface);
    p.setColor(group, QPalette::AlternateBase, scheme.surfaceContainerHighest);
    p.setColor(group, QPalette::Text, light);
    p.setColor(group, QPalette::PlaceholderText, faint);
    p.setColor(group, QPalette::Button, scheme.surface);
    p.setColor(group, QPalette::ButtonText, light);
    p.setColor(group, QPalette::BrightText, scheme.error);
    p.setColor(group, QPalette::Highlight, scheme.primary);
    p.setColor(group, QPalette::HighlightedText, scheme.onPrimary);
    p.setColor(group, QPalette::Link, scheme.primary);
    p.setColor(group, QPalette::LinkVisited, scheme.secondary);
    p.setColor(group, QPalette::ToolTipBase, scheme.surfaceContainerHighest);
    p.setColor(group, QPalette::ToolTipText, light);
    // The bevel roles derive from the outline: lighter(140) and lighter(115) brighten it by 40%
    // and 15%.
    p.setColor(group, QPalette::Light, outline.lighter(140));
    p.setColor(group, QPalette::Midlight, outline.lighter(115));
    p.setColor(group, QPalette::Mid, outline);
    p.setColor(group, QPalette::Dark, scheme.surfaceContainerHighest);
    p.setColor(group, QPalette::Shadow, Qt::black);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, faint);
  return p;
}

// The resting border uses enabledBorder rather than border; the error rules match only a QLineEdit
// whose dynamic error property is "true".
QString AppTheme::styleSheet() const {
  const TextFieldStyle& f = textField;
  QString s;
  s += QStringLiteral(
           "QLineEdit, QPlainTextEdit, QTextEdit { background: %1; color: %2; border: %3 solid "
           "%4; border-radius: %5; padding: %6 %7; selection-background-color: %8; "
           "selection-color: %9; }\n")
           .arg(rgba(f.fill), rgba(scheme.onSurface), px(f.borderWidth), rgba(f.enabledBorder),
                px(f.radius), px(f.paddingV), px(f.paddingH), rgba(scheme.primary),
                rgba(scheme.onPrimary));
  // Qt style sheets take whole pixels for borders; the focused widths round to 2.
  s += QStringLiteral(
           "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: %1 solid "
           "%2; }\n")
           .arg(px(std::round(f.focusedBorderWidth)), rgba(f.focusedBorder));
  s += QStringLiteral("QLineEdit[error=\"true\"] { border: %1 solid %2; }\n")
           .arg(px(f.errorBorderWidth), rgba(f.errorBorder));
  // The focused error width 1.6 rounds to 2px like the focused border; the plain error width 1 is
  // already whole.
  s += QStringLiteral("QLineEdit[error=\"true\"]:focus { border: %1 solid %2; }\n")
           .arg(px(std::round(f.focusedErrorBorderWidth)), rgba(f.errorBorder));
  // The empty selector makes the raised look the one every QPushButton gets; the three property
  // looks follow it.
  s += buttonSheet(QString(), raisedButton, textScale);
  s += buttonSheet(QStringLiteral("[buttonStyle=\"filled\"]"), filledButton, textScale);
  s += buttonSheet(QStringLiteral("[buttonStyle=\"outlined\"]"), outlinedButton, textScale);
  s += buttonSheet(QStringLiteral("[buttonStyle=\"text\"]"), textButton, textScale);
  s += QStringLiteral(
           "QProgressBar { background: %1; border: none; border-radius: 2px; color: transparent; "
           "}\nQProgressBar::chunk { background: %2; border-radius: 2px; }\n")
           .arg(rgba(progress.track), rgba(progress.color));
  // frameShape 4 and 5 are QFrame::HLine and QFrame::VLine, whose line takes the text colour.
  s += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; }\n")
           .arg(rgba(divider.color));
  const ScrollbarStyle& b = scrollbar;
  // The bar spans the thumb plus the cross-axis margin on both sides, 6 + 2 × 2 = 10px with the
  // built styles; the margins then inset the handle, main-axis values along the bar.
  const double width = b.thickness + 2 * b.crossAxisMargin;
  s += QStringLiteral(
           "QScrollBar:vertical { background: transparent; width: %1; margin: %2 %3 %2 %3; }\n"
           "QScrollBar:horizontal { background: transparent; height: %1; margin: %3 %2 %3 %2; }\n"
           "QScrollBar::handle { background: %4; border-radius: %5; min-height: 24px; "
           "min-width: 24px; }\n"
           "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %6; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
           "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
           .arg(px(width), px(b.mainAxisMargin), px(b.crossAxisMargin), rgba(b.thumb),
                px(std::min(b.radius, b.thickness / 2)), rgba(b.thumbActive));
  return s;
}

// Sets accent, background and scheme before buildComponentStyles, which reads t.accent; secondary
// is the accent moved 15% toward white. The system scale is clamped here, so textScale always lies
// within 1.0..1.3.
AppTheme buildAppTheme(const QColor& accent, double systemScale) {
  AppTheme t;
  t.accent = accent.toRgb();
  t.background = QColor::fromRgba(kThemeBackground);
  ColorScheme& c = t.scheme;
  c.primary = t.accent;
  c.onPrimary = t.background;
  c.secondary = blendColor(t.accent, Qt::white, 0.15);
  c.onSecondary = t.background;
  c.tertiary = QColor::fromRgba(kThemeTertiary);
  c.error = QColor::fromRgba(kThemeError);
  c.onError = QColor::fromRgba(kThemeTextLight);
  c.surface = QColor::fromRgba(kThemeSurface);
  c.onSurface = QColor::fromRgba(kThemeTextLight);
  c.surfaceContainerHighest = QColor::fromRgba(kThemeSurfaceHighest);
  c.outline = QColor::fromRgba(kThemeOutline);
  t.textStyles = buildTextStyles();
  t.textScale = clampTextScale(systemScale);
  buildComponentStyles(t);
  return t;
}

}  // namespace orvane
