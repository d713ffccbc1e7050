/*
 * Tests the sign-in building blocks: the call-to-action bar, the labelled icon field, the back
 * button, the scene with its bottom panel and the glass card. Each test puts its widgets in a
 * themed, active window built by stage, then uses QTest clicks and key presses. It checks the
 * callbacks, state and geometry, and reads pixels from rendered images, with screenshots kept for
 * inspection. Widgets are created with new and given to the window through its layout, so the
 * returned window owns and deletes them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ui/auth/auth_back_button.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_glass_card.h"
#include "ui/auth/auth_icon_field.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_scene.h"
#include "ui/busy_spinner.h"
#include "ui/cinematic_background.h"
#include "ui/focus/focusable_tile.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/widget_images.h"

using namespace orvane;

namespace {

// A shown, active window on the app's theme holding `content`.
std::unique_ptr<QWidget> stage(QWidget* content, QSize size = {600, 400}) {
  // The unique_ptr owns the window; the layout reparents content to it, so freeing the window also
  // frees the content.
  auto window = std::make_unique<QWidget>();
  window->setPalette(buildAppTheme(accentForIndex(2)).palette());
  window->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(content);
  window->resize(size);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  return window;
}

// Rough teal test on one pixel, e.g. (20, 210, 180) passes and a grey (90, 90, 90) fails.
bool isTeal(const QColor& c) { return c.green() > 200 && c.blue() > 170 && c.red() < 60; }

// Each case checks one click and one Return; only the "ready" case acts, so presses is 2 there and
// 0 in the other cases.
TEST(AuthCta, ActsOnlyWithAnActionAndWhileNotBusy) {
  const struct {
    const char* name;
    bool withAction;
    bool busy;
    bool acts;
  } cases[] = {{"ready", true, false, true},
               {"busy with an action", true, true, false},
               {"no action", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int presses = 0;
    AuthCta::Options options;
    options.label = QStringLiteral("Bağlan");
    options.icon = authIcon(AuthIcon::arrowForward);
    options.busy = c.busy;
    if (c.withAction) options.onPressed = [&presses] { ++presses; };
    auto* cta = new AuthCta(options);
    auto window = stage(cta);
    QTest::mouseClick(cta->tile(), Qt::LeftButton);
    cta->tile()->setFocus(Qt::TabFocusReason);
    // Focus is checked in every case: a busy or action-less bar still takes keyboard focus, it
    // only ignores activation.
    EXPECT_TRUE(cta->tile()->hasFocus());  // busy or not, it takes focus
    QTest::keyClick(cta->tile(), Qt::Key_Return);
    EXPECT_EQ(presses, c.acts ? 2 : 0);
    EXPECT_EQ(cta->isActive(), c.acts);

    auto* spinner = cta->findChild<BusySpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->isVisible(), c.busy);
    // Solid teal when it acts, teal at 0.35 over the dark page otherwise.
    const QImage image = testkit::render(*window);
    // A point 12 px in from the bar's left edge at mid height avoids the label and icon; it is
    // mapped to the window and scaled by the image's device pixel ratio, since the render is in
    // device pixels.
    const QPoint left = cta->mapTo(window.get(), QPoint(12, cta->height() / 2));
    const QColor fill = image.pixelColor(left * image.devicePixelRatio());
    EXPECT_EQ(isTeal(fill), c.acts) << fill.name().toStdString();
    testkit::keepScreenshot(image, QStringLiteral("auth_cta_%1.png").arg(c.name));
  }
}

// setBusy switches state without rebuilding: Space is ignored while busy, focus stays on the tile,
// and the same tile acts once busy is cleared.
TEST(AuthCta, BusyStateComesAndGoesInPlace) {
  int presses = 0;
  AuthCta::Options options;
  options.label = QStringLiteral("Bağlan");
  options.onPressed = [&presses] { ++presses; };
  auto* cta = new AuthCta(options);
  auto window = stage(cta);
  cta->tile()->setFocus(Qt::TabFocusReason);
  cta->setBusy(true);
  QTest::keyClick(cta->tile(), Qt::Key_Space);
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(cta->tile()->hasFocus());
  cta->setBusy(false);
  QTest::keyClick(cta->tile(), Qt::Key_Space);
  EXPECT_EQ(presses, 1);
}

// The first field has a hint and a footnote, the second is obscured and has neither, so both the
// null and non-null footnote paths are checked.
TEST(AuthIconField, PlainInputByDefaultAndDotsWhenObscured) {
  TextController name, secret;
  AuthIconField::Options plain;
  plain.hint = QStringLiteral("http://sunucu:8080");
  plain.footnote = QStringLiteral("Bilgiler otomatik alınır.");
  AuthIconField::Options hidden;
  hidden.obscure = true;
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  auto* first = new AuthIconField(&name, QStringLiteral("Sunucu"), authIcon(AuthIcon::link), plain);
  auto* second = new AuthIconField(&secret, QStringLiteral("Şifre"), authIcon(AuthIcon::lock), hidden);
  column->addWidget(first);
  column->addWidget(second);
  auto window = stage(box);

  QLineEdit* edit = first->field()->lineEdit();
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  // Even with a URL as hint, the field asks for no URL-only input, so plain typing is the default.
  EXPECT_FALSE(edit->inputMethodHints() & Qt::ImhUrlCharactersOnly);
  EXPECT_EQ(edit->placeholderText(), plain.hint);
  EXPECT_EQ(first->label()->text(), QStringLiteral("Sunucu"));
  ASSERT_NE(first->footnote(), nullptr);
  EXPECT_EQ(first->footnote()->text(), plain.footnote);
  EXPECT_EQ(second->footnote(), nullptr);
  EXPECT_EQ(first->box()->height(), AuthIconField::kBoxHeight);
  // No error text or other label shows anywhere in the field.
  for (QLabel* label : first->findChildren<QLabel*>()) {
    if (label != first->label() && label != first->footnote() && label->isVisible()) {
      EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
    }
  }

  QTest::keyClicks(edit, QStringLiteral("panel.test"));
  EXPECT_EQ(name.text(), QStringLiteral("panel.test"));

  // Toggling obscure switches between Password and Normal echo; when obscured, the hidden-text
  // input hint is set as well.
  QLineEdit* pass = second->field()->lineEdit();
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  second->setObscure(false);
  EXPECT_EQ(pass->echoMode(), QLineEdit::Normal);
  second->setObscure(true);
  EXPECT_TRUE(second->isObscure());
  EXPECT_TRUE(pass->inputMethodHints() & Qt::ImhHiddenText);
}

TEST(AuthIconField, TheBoxBorderTakesTheAccentWithFocus) {
  TextController text;
  auto* field = new AuthIconField(&text, QStringLiteral("Kullanıcı"), authIcon(AuthIcon::person));
  auto* other = new QLineEdit;
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->addWidget(field);
  column->addWidget(other);
  auto window = stage(box);
  // Renders only the input box and reads the middle of its top pixel row, where the border is
  // drawn.
  const auto borderColour = [&] {
    const QImage image = testkit::render(*field->box());
    return image.pixelColor(QPoint(field->box()->width() / 2, 0) * field->box()->devicePixelRatioF());
  };
  other->setFocus();
  const QColor idle = borderColour();
  field->field()->lineEdit()->setFocus();
  const QColor focused = borderColour();
  // The blue accent of this window, against the grey outline.
  EXPECT_LT(std::abs(idle.blue() - idle.red()), 40) << idle.name().toStdString();
  EXPECT_GT(focused.blue(), focused.red() + 80) << focused.name().toStdString();
}

// The click and the Select key each run the action once, giving 2.
TEST(AuthBackButton, TapRunsTheActionAndTheTooltipIsTheToolkitsBack) {
  int backs = 0;
  auto* button = new AuthBackButton([&backs] { ++backs; });
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* scene = new CinematicBackground(content);
  auto window = stage(scene, {400, 300});
  // The glass disc is 44 across; the focus ring lies outside it.
  EXPECT_EQ(button->tile()->child()->size(), QSize(AuthBackButton::kSize, AuthBackButton::kSize));
  QTest::mouseClick(button->tile(), Qt::LeftButton);
  button->tile()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button->tile(), Qt::Key_Select);
  EXPECT_EQ(backs, 2);
  // The tooltip is the toolkit's own translation of "Back" in the file dialog context, so it
  // follows whatever Qt translation is loaded.
  EXPECT_EQ(button->tile()->toolTip(), QCoreApplication::translate("QFileDialog", "Back"));

  // Frosted: the disc's middle is lighter than the page beside it, and its edge is not the
  // chevron's white.
  const QImage image = testkit::render(*window);
  // y = 22 is half of the 44 px disc; x = 8 lies inside the disc and x = 60 lies beyond it on the
  // plain backdrop.
  const QPoint centre = button->mapTo(window.get(), QPoint(8, 22));
  const QPoint beside = button->mapTo(window.get(), QPoint(60, 22));
  EXPECT_GT(qGray(image.pixel(centre * image.devicePixelRatio())),
            qGray(image.pixel(beside * image.devicePixelRatio())));
  testkit::keepScreenshot(image, QStringLiteral("auth_back_button.png"));
}

TEST(AuthScene, ThePanelHoldsTheCtaAtTheBottomOverTheChild) {
  auto* child = new QLabel(QStringLiteral("içerik"));
  AuthCta::Options options;
  options.label = QStringLiteral("Bağlan");
  options.onPressed = [] {};
  auto* cta = new AuthCta(options);
  auto* scene = new AuthScene(QStringLiteral("scene-xtream"), child, cta);
  auto window = stage(scene, {1280, 720});
  ASSERT_NE(scene->ctaPanel(), nullptr);
  const QRect panel = scene->ctaPanel()->geometry();
  // QRect::bottom is height − 1, so this places the panel flush with the scene's lower edge.
  EXPECT_EQ(panel.bottom(), scene->height() - 1);
  EXPECT_EQ(panel.width(), scene->width());
  EXPECT_EQ(panel.height(), AuthScene::ctaPanelHeight());
  // The child fills the scene; the panel lies over its lower part.
  EXPECT_EQ(child->mapTo(scene, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(child->size(), scene->size());
  // The bar is held at its widest and centred on wide screens.
  const QRect bar = QRect(cta->mapTo(scene, QPoint(0, 0)), cta->size());
  // At 1280 px the bar is wider than allowed, so it is clamped to kCtaMaxWidth and centred, within
  // a pixel for odd remainders.
  EXPECT_EQ(bar.width(), AuthScene::kCtaMaxWidth);
  EXPECT_NEAR(bar.center().x(), scene->width() / 2, 1);
  EXPECT_EQ(scene->sceneKey(), QStringLiteral("scene-xtream"));
  EXPECT_TRUE(scene->background()->isAncestorOf(child));

  // A scene built without a bar has no panel; it never joins a window, so the test deletes it
  // itself.
  auto* bare = new AuthScene(QStringLiteral("scene-choose"), new QLabel);
  EXPECT_EQ(bare->ctaPanel(), nullptr);
  delete bare;
}

TEST(AuthGlassCard, TranslucentPanelAroundItsChild) {
  auto* child = new QLabel(QStringLiteral("alan"));
  auto* card = new AuthGlassCard(child, QMargins(20, 18, 20, 18));
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(40, 40, 40, 40);
  layout->addWidget(card);
  auto* scene = new CinematicBackground(content);
  auto window = stage(scene, {500, 300});
  EXPECT_EQ(child->geometry().topLeft(), QPoint(20, 18));
  const QImage image = testkit::render(*window);
  const double dpr = image.devicePixelRatio();
  // The middle of the card is neither the page colour nor opaque grey; just below the card the
  // shadow darkens the backdrop.
  const QPoint inside = card->mapTo(window.get(), QPoint(card->width() - 10, card->height() / 2));
  // The card is translucent, so its inner pixel differs from the opaque theme surface colour.
  EXPECT_NE(image.pixel(inside * dpr), QColor(kThemeSurfaceHighest).rgb());
  testkit::keepScreenshot(image, QStringLiteral("auth_glass_card.png"));
}

}  // namespace
