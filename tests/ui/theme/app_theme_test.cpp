/*
 * Checks the values of the theme built from an accent colour, from palette colours and text styles
 * to component styles, decorations and gradients. Most tests call buildAppTheme or a helper and
 * compare exact ARGB values, so any change to a derived colour shows up here. Tolerances are used
 * only where a shadow is rendered or a font is resolved by the system.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/packaged_fonts.h"
#include "ui/theme/app_gradients.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Opaque unless an alpha is given.
QRgb rgba(int r, int g, int b, int a = 255) { return qRgba(r, g, b, a); }
const QColor kTeal = QColor::fromRgba(0xFF00E8C8);

}  // namespace

TEST(AppTheme, AccentIndexIsClampedToThePalette) {
  const struct {
    int index;
    QRgb accent;
  } cases[] = {{-2, 0xFF00E8C8}, {0, 0xFF00E8C8}, {1, 0xFFFFC857},
               {2, 0xFF4DA3FF},  {3, 0xFFFF7A59}, {7, 0xFFFF7A59}};
  // Out-of-range indices clamp: -2 takes index 0 and 7 takes index 3, the last one.
  for (const auto& c : cases) EXPECT_EQ(accentForIndex(c.index).rgba(), c.accent) << c.index;
}

TEST(AppTheme, SchemeAndPaletteFollowTheAccent) {
  const AppTheme t = buildAppTheme(kTeal);
  EXPECT_EQ(t.background.rgba(), 0xFF070B10);
  EXPECT_EQ(t.scheme.primary.rgba(), 0xFF00E8C8);
  EXPECT_EQ(t.scheme.onPrimary.rgba(), 0xFF070B10);
  // 15 % toward white, per channel.
  EXPECT_EQ(t.scheme.secondary.rgba(), rgba(38, 235, 208));
  EXPECT_EQ(t.scheme.onSecondary.rgba(), 0xFF070B10);
  EXPECT_EQ(t.scheme.tertiary.rgba(), 0xFF54F2DA);
  EXPECT_EQ(t.scheme.error.rgba(), 0xFFFF6B7A);
  EXPECT_EQ(t.scheme.onError.rgba(), 0xFFF4F7FA);
  EXPECT_EQ(t.scheme.surface.rgba(), 0xFF101820);
  EXPECT_EQ(t.scheme.onSurface.rgba(), 0xFFF4F7FA);
  EXPECT_EQ(t.scheme.surfaceContainerHighest.rgba(), 0xFF0D151E);
  EXPECT_EQ(t.scheme.outline.rgba(), 0xFF263746);

  const QPalette p = buildAppTheme(accentForIndex(3)).palette();
  EXPECT_EQ(paletteAccent(p).rgba(), 0xFFFF7A59);
  EXPECT_EQ(p.color(QPalette::Window).rgba(), 0xFF070B10);
  EXPECT_EQ(p.color(QPalette::WindowText).rgba(), 0xFFF4F7FA);
  EXPECT_EQ(p.color(QPalette::HighlightedText).rgba(), 0xFF070B10);
}

TEST(AppTheme, BlendingInterpolatesEveryChannelIncludingAlpha) {
  // Alpha blends too: halfway from 0 to 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(blendColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5).rgba(),
            rgba(128, 128, 128, 128));
  EXPECT_EQ(blendColor(kTeal, Qt::white, 0).rgba(), kTeal.rgba());
  EXPECT_EQ(blendColor(kTeal, Qt::white, 1).rgba(), rgba(255, 255, 255));
  // 0.22 × 255 = 56.1, rounded to 56.
  EXPECT_EQ(withOpacity(kTeal, 0.22).alpha(), 56);
}

TEST(AppTheme, TextScaleStaysBetweenOneAndOnePointThree) {
  const struct {
    double system;
    double applied;
  } cases[] = {{0.8, 1.0},
               {2.0, 1.3},
               {1.15, 1.15},
               {1.0, 1.0},
               {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  // Values are clamped into [1.0, 1.3]: 0.8 rises to 1.0, 2.0 drops to 1.3, and a NaN system scale
  // gives 1.0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(clampTextScale(c.system), c.applied) << c.system;

  const AppTheme big = buildAppTheme(kTeal, 2.0);
  const AppTheme normal = buildAppTheme(kTeal, 0.8);
  EXPECT_DOUBLE_EQ(big.textScale, 1.3);
  EXPECT_DOUBLE_EQ(normal.textScale, 1.0);
  // Font sizes scale by the clamped factor, so a theme asked for 2.0 and one asked for 0.8 differ
  // by exactly 1.3.
  EXPECT_NEAR(
      big.font(TextRole::bodyLarge).pointSizeF() / normal.font(TextRole::bodyLarge).pointSizeF(),
      1.3, 1e-9);
}

TEST(AppTheme, TextRolesCarryFamilyWeightSpacingAndColour) {
  const QRgb light = 0xFFF4F7FA, muted = 0xFFA8B6C7, faint = 0xFF6E7F93;
  const struct {
    TextRole role;
    const char* family;
    double size;
    int weight;
    double spacing;
    double lineHeight;  // 0: the standard scale's own
    QRgb color;
  } cases[] = {
      {TextRole::displayLarge, "Sora", 57, 800, -1.4, 1.05, light},
      {TextRole::displayMedium, "Sora", 45, 800, -1.1, 0, light},
      {TextRole::displaySmall, "Sora", 36, 800, -0.8, 0, light},
      {TextRole::headlineSmall, "Sora", 24, 700, 0, 0, light},
      {TextRole::titleLarge, "Sora", 22, 700, 0, 0, light},
      {TextRole::titleMedium, "Sora", 16, 600, 0.15, 0, light},
      {TextRole::titleSmall, "Sora", 14, 600, 0.1, 0, muted},
      {TextRole::bodyLarge, "Manrope", 16, 400, 0.5, 1.35, light},
      {TextRole::bodyMedium, "Manrope", 14, 400, 0.25, 1.35, muted},
      {TextRole::bodySmall, "Manrope", 12, 400, 0.4, 0, faint},
      {TextRole::labelLarge, "Manrope", 14, 700, 0.2, 0, light},
      {TextRole::labelMedium, "Sora", 12, 500, 0.5, 0, light},
      {TextRole::labelSmall, "Sora", 11, 500, 0.5, 0, light},
  };
  const AppTheme t = buildAppTheme(kTeal);
  for (const auto& c : cases) {
    const TextStyle& s = t.textStyle(c.role);
    SCOPED_TRACE(int(c.role));
    EXPECT_EQ(s.family, QLatin1String(c.family));
    EXPECT_DOUBLE_EQ(s.size, c.size);
    EXPECT_EQ(s.weight, c.weight);
    EXPECT_DOUBLE_EQ(s.letterSpacing, c.spacing);
    // A zero in the table leaves the line height unchecked.
    if (c.lineHeight > 0) {
      EXPECT_DOUBLE_EQ(s.lineHeight, c.lineHeight);
    }
    EXPECT_EQ(s.color.rgba(), c.color);
  }
}

TEST(AppTheme, FontsResolveToThePackagedFamilies) {
  // At least two families must load, since the theme uses both Sora and Manrope.
  ASSERT_GE(loadPackagedFonts(), 2);
  const AppTheme t = buildAppTheme(kTeal);
  // QFontInfo reports the font actually resolved, so a fallback family fails the test.
  const QFontInfo display(t.font(TextRole::displayLarge));
  EXPECT_EQ(display.family(), QStringLiteral("Sora"));
  EXPECT_EQ(display.weight(), 800);
  EXPECT_NEAR(display.pixelSize(), 57, 1);
  const QFontInfo body(t.font(TextRole::bodyLarge));
  EXPECT_EQ(body.family(), QStringLiteral("Manrope"));
  EXPECT_NEAR(body.pixelSize(), 16, 1);
}

TEST(AppTheme, ComponentStylesUseTheAccent) {
  const AppTheme t = buildAppTheme(kTeal);
  EXPECT_EQ(t.appBar.background.alpha(), 0);
  EXPECT_DOUBLE_EQ(t.dialog.radius, 28);
  // The border is the accent at alpha 56, the same value withOpacity gives for 0.22.
  EXPECT_EQ(t.dialog.border.rgba(), rgba(0, 232, 200, 56));
  EXPECT_EQ(t.dialog.shadow.alpha(), 64);
  EXPECT_EQ(t.textField.fill.rgba(), rgba(7, 11, 16, 140));
  EXPECT_DOUBLE_EQ(t.textField.focusedBorderWidth, 1.8);
  EXPECT_EQ(t.textField.focusedBorder.rgba(), kTeal.rgba());
  EXPECT_DOUBLE_EQ(t.raisedButton.textSize, 15.5);
  EXPECT_EQ(t.raisedButton.textWeight, 800);
  EXPECT_EQ(t.raisedButton.disabledFill.alpha(), 89);
  EXPECT_EQ(t.filledButton.shadow.alpha(), 115);
  EXPECT_EQ(t.outlinedButton.border.rgba(), rgba(0, 232, 200, 115));
  EXPECT_EQ(t.progress.track.rgba(), 0xFF243041);
  EXPECT_EQ(t.scrollbar.thumb.alpha(), 107);
  EXPECT_EQ(t.scrollbar.thumbActive.alpha(), 184);
  EXPECT_EQ(t.snackBar.fill.rgba(), 0xFF0D151E);
}

TEST(AppTheme, StyleSheetParsesAndReachesStockWidgets) {
  // Static because the handler must be a plain function pointer, and a lambda that captures cannot
  // convert to one.
  static QStringList warnings;
  warnings.clear();
  const auto previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& msg) { warnings << msg; });
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* field = new QLineEdit(&page);
  auto* plainField = new QLineEdit(&page);
  auto* button = new QPushButton(QStringLiteral("Go"), &page);
  layout->addWidget(field);
  layout->addWidget(button);
  // Read before the style sheet is set, so it holds the stock height.
  const int plainHeight = plainField->sizeHint().height();
  page.setStyleSheet(buildAppTheme(kTeal).styleSheet());
  page.ensurePolished();
  field->ensurePolished();
  button->ensurePolished();
  // The previous handler is restored before the assertions so their output is not captured.
  qInstallMessageHandler(previous);
  // Only messages that mention parsing count as failures.
  EXPECT_TRUE(warnings.filter(QStringLiteral("parse")).isEmpty())
      << warnings.join('\n').toStdString();
  // The themed field's 16-pixel vertical padding makes it taller than a stock one.
  EXPECT_GT(field->sizeHint().height(), plainHeight);
}

TEST(AppDecorations, GlowAndSoftCardValues) {
  const auto glow = AppDecorations::glow(kTeal, 0.5);
  ASSERT_EQ(glow.size(), 2u);
  EXPECT_EQ(glow[0], (BoxShadow{QColor(0, 232, 200, 36), QPointF(0, 8), 14, 1}));
  EXPECT_EQ(glow[1], (BoxShadow{QColor(0, 232, 200, 15), QPointF(0, 16), 24, 0}));

  const BoxDecoration card = AppDecorations::softCard(kTeal);
  EXPECT_EQ(card.fill.rgba(), 0xFF0D151E);
  EXPECT_DOUBLE_EQ(card.radius, 20);
  EXPECT_EQ(card.borderColor.rgba(), rgba(0, 232, 200, 89));
  EXPECT_DOUBLE_EQ(card.borderWidth, 1);
  ASSERT_EQ(card.shadows.size(), 2u);
  EXPECT_EQ(card.shadows[0], (BoxShadow{QColor(0, 0, 0, 71), QPointF(0, 10), 18, 0}));
  EXPECT_EQ(card.shadows[1], (BoxShadow{QColor(0, 232, 200, 31), QPointF(0, 8), 22, 0}));
}

TEST(AppDecorations, ShadowIsSolidUnderTheBoxAndFadesOutside) {
  const BoxShadow s{QColor(0, 232, 200, 200), QPointF(0, 10), 20, 0};
  QPointF at;
  // at receives the position of the image's top-left corner relative to the box.
  const QImage img = renderBoxShadow(QSizeF(100, 60), 12, s, 1.0, &at);
  const double reach = shadowReach(s);
  // The image extends by the shadow's reach on every side and is shifted down by the 10-pixel
  // offset.
  EXPECT_DOUBLE_EQ(at.x(), -reach);
  EXPECT_DOUBLE_EQ(at.y(), -reach + 10);
  auto alphaAt = [&](double x, double y) {  // box coordinates, offset included
    return qAlpha(img.pixel(int(x - at.x()), int(y - at.y())));
  };
  EXPECT_NEAR(alphaAt(50, 40), 200, 6);  // centre of the shifted box
  // Four pixels left of the box lies in the blur, so the alpha there is only partly faded.
  const int nearEdge = alphaAt(-4, 40);
  // One pixel inside the image's left edge, where the shadow has almost fully faded.
  const int farOut = alphaAt(-reach + 1, 40);
  EXPECT_GT(nearEdge, 40);
  EXPECT_LT(nearEdge, 160);
  EXPECT_LT(farOut, 6);
}

TEST(AppGradients, StopsBlendTheColour) {
  const QGradientStops cta = AppGradients::ctaStops(kTeal);
  ASSERT_EQ(cta.size(), 3);
  EXPECT_EQ(cta[0].second.rgba(), rgba(46, 236, 210));
  EXPECT_EQ(cta[1].second.rgba(), kTeal.rgba());
  EXPECT_EQ(cta[2].second.rgba(), rgba(0, 210, 182));
  const QGradientStops brand = AppGradients::brandStops(kTeal);
  EXPECT_EQ(brand[0].second.rgba(), rgba(89, 240, 219));
  EXPECT_EQ(brand[2].second.rgba(), rgba(2, 177, 154));

  // The gradient runs from the rectangle's top-left to its bottom-right: (10, 20) to (10 + 100, 20
  // + 50).
  const QLinearGradient g = AppGradients::cta(kTeal, QRectF(10, 20, 100, 50));
  EXPECT_EQ(g.start(), QPointF(10, 20));
  EXPECT_EQ(g.finalStop(), QPointF(110, 70));
}
