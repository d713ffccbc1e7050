/*
 * Tests that the application theme reaches widgets drawn over a window and that a theme change is
 * blended in. The fixture loads the packaged fonts and restores the startup theme after each test.
 * Tests either apply a theme, render a plain window and sample pixels of a PIN dialog and a
 * transient notice against the theme's colours, or watch the overlay a change puts over shown
 * windows.
 */
#include "ui/theme/app_theme_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "run_task.h"
#include "ui/adaptive_text_field.h"
#include "ui/pin_dialog.h"
#include "ui/text_controller.h"
#include "ui/theme/packaged_fonts.h"
#include "ui/transient_notice.h"
#include "ui/widget_images.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

// Within a few steps per channel: anti-aliased edges and rounding of blended colours.
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 6) {
  // Compares red, green and blue only, by the largest channel difference, and ignores alpha. Being
  // off by 4 in red and 7 in blue gives 7, which fails the default tolerance of 6.
  const int d = std::max({std::abs(actual.red() - expected.red()),
                          std::abs(actual.green() - expected.green()),
                          std::abs(actual.blue() - expected.blue())});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.name().toStdString() << " is not "
                                       << expected.name().toStdString() << " (off by " << d << ")";
}

// A plain window as the runner makes it: nothing but the application's theme on it.
std::unique_ptr<QWidget> shownWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(1280, 720);
  auto* page = new QWidget(window.get());
  page->setObjectName(QStringLiteral("page"));
  page->setGeometry(window->rect());
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  return window;
}

// The image is of the whole window, so the widget-local point is mapped to window coordinates
// first.
QColor at(const QImage& image, const QWidget* widget, QPoint point) {
  return image.pixelColor(widget->mapTo(widget->window(), point));
}

class AppThemeHostTest : public ::testing::Test {
 protected:
  void SetUp() override { loadPackagedFonts(); }
  // Puts the startup theme back at once so the next test does not start with the accent this one
  // left.
  void TearDown() override { applyAppTheme(startupAppTheme(), ThemeChange::Immediate); }
};

}  // namespace

TEST_F(AppThemeHostTest, DialogsAndNoticesOverTheWindowWearTheThemeOfEveryAccent) {
  // One pass per accent, indices 0 to 3.
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const AppTheme theme = buildAppTheme(accentForIndex(index));
    // Immediate skips the blend, so the render below already shows the new theme.
    applyAppTheme(theme, ThemeChange::Immediate);
    EXPECT_EQ(currentAppTheme().accent, theme.accent);
    auto window = shownWindow();
    QWidget* page = window->findChild<QWidget*>(QStringLiteral("page"));

    auto* dialog = new PinDialog(page, {QStringLiteral("Enter PIN"), QStringLiteral("PIN"),
                                        QStringLiteral("Cancel"), QStringLiteral("Unlock")});
    QLineEdit* edit = dialog->field()->lineEdit();
    ASSERT_TRUE(edit->hasFocus());
    QImage shot = render(*window);
    keepScreenshot(shot, QStringLiteral("pin_dialog_accent_%1.png").arg(index));
    // The card in the dialog surface, its title in the light text colour.
    const QWidget* card = dialog->card();
    // Twelve pixels in at mid-height is inside the card, past its rounded edge.
    EXPECT_TRUE(near(at(shot, card, {12, card->height() / 2}), theme.dialog.fill));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("pinDialogTitle"));
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgba(), kThemeTextLight);
    // The focused field's border and the confirm button in the accent; the field not white.
    EXPECT_TRUE(near(at(shot, edit, {0, edit->height() / 2}), theme.accent, 12));
    // Inside the field near its bottom, the colour should lie 0.55 of the way from the dialog fill
    // to the field fill, the field fill being translucent over the card.
    EXPECT_TRUE(near(at(shot, edit, {edit->width() / 2, edit->height() - 4}),
                     blendColor(theme.dialog.fill, theme.textField.fill, 0.55), 10));
    const auto* confirm = dialog->findChild<QWidget*>(QStringLiteral("pinDialogConfirmText"));
    EXPECT_TRUE(near(at(shot, confirm, {2, confirm->height() / 2}), theme.accent));
    const auto* cancel = dialog->findChild<QLabel*>(QStringLiteral("pinDialogCancelText"));
    EXPECT_EQ(cancel->palette().color(QPalette::WindowText), theme.accent);
    // Closes the dialog so the notice is rendered without it.
    dialog->finish(false);

    auto* notice = TransientNotice::showIn(page, QStringLiteral("Wrong PIN"));
    shot = render(*window);
    keepScreenshot(shot, QStringLiteral("notice_accent_%1.png").arg(index));
    EXPECT_TRUE(near(at(shot, notice, {8, notice->height() / 2}), theme.snackBar.fill));
    // The notice's top edge is its border, expected a quarter of the way from the background to
    // the accent.
    EXPECT_TRUE(near(at(shot, notice, {notice->width() / 2, 0}),
                     blendColor(theme.background, theme.accent, 0.25), 10));
    EXPECT_EQ(notice->findChild<QLabel*>()->palette().color(QPalette::WindowText).rgba(),
              kThemeTextLight);
  }
}

TEST_F(AppThemeHostTest, AChangeBlendsShownWindowsLinearlyOverTwoHundredMilliseconds) {
  applyAppTheme(buildAppTheme(accentForIndex(0)), ThemeChange::Immediate);
  auto window = shownWindow();
  QSignalSpy changed(AppThemeHost::instance(), &AppThemeHost::themeChanged);
  // The same theme again changes nothing.
  applyAppTheme(buildAppTheme(accentForIndex(0)));
  // Reapplying an equal theme emits nothing and adds no overlay.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("themeBlend")), nullptr);

  applyAppTheme(buildAppTheme(accentForIndex(3)));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(paletteAccent(QApplication::palette()).rgba(), accentForIndex(3).rgba());
  // Widgets shown before the change paint with the new accent too.
  EXPECT_EQ(paletteAccent(window->findChild<QWidget*>(QStringLiteral("page"))->palette()).rgba(),
            accentForIndex(3).rgba());
  QPointer<QWidget> blend = window->findChild<QWidget*>(QStringLiteral("themeBlend"));
  ASSERT_TRUE(blend);
  EXPECT_EQ(blend->geometry(), window->rect());
  // The overlay lets clicks through and takes no focus, so input keeps working during the blend.
  EXPECT_TRUE(blend->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(blend->focusPolicy(), Qt::NoFocus);
  auto* animation = blend->findChild<QVariantAnimation*>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 200);
  EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
  // The overlay removes itself when the blend ends; the long wait allows for its 200 ms run.
  ASSERT_TRUE(spinUntil([&] { return blend.isNull(); }, orvane::testkit::kLongWait));
}
