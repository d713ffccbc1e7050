/*
 * AuthScene paints its own window colour from the theme and puts a CinematicBackground, holding
 * the child, into a margin-less vertical layout. With a call to action, a CtaPanel is laid over
 * the bottom, outside that layout. resizeEvent places the panel by hand: full width,
 * ctaPanelHeight tall, anchored to the bottom, with side insets that centre the bar at up to
 * kCtaMaxWidth. Each placement raises the panel above the background.
 */
#include "ui/auth/auth_scene.h"

#include <QHBoxLayout>

#include <cmath>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_layout.h"
#include "ui/cinematic_background.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kFadeHeight = 36;  // the panel's see-through top
constexpr int kBottomGap = 20;

int ctaHeight() {
  // The bar's height plus its focus border, rounded up, and ring gap on both top and bottom.
  return AuthCta::kBarHeight +
         2 * (int(std::ceil(AuthCta::kFocusBorderWidth)) + AuthCta::kRingGap);
}

// The bottom panel: from the transparent page colour at its top to the page colour at 0.95.
class CtaPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient fade(0, 0, 0, height());
    const QColor page = QColor::fromRgba(kThemeBackground);
    fade.setColorAt(0, withOpacity(page, 0));
    // The stop falls where the fade height ends: a 120-high panel puts it at 36 / 120 = 0.3. The
    // max guards against a zero height.
    fade.setColorAt(double(kFadeHeight) / std::max(1, height()), withOpacity(page, 0.72));
    fade.setColorAt(1, withOpacity(page, 0.95));
    p.fillRect(rect(), fade);
  }
};

}  // namespace

AuthScene::AuthScene(const QString& sceneKey, QWidget* child, AuthCta* cta, QWidget* parent)
    : QWidget(parent), sceneKey_(sceneKey), child_(child), cta_(cta) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(kThemeBackground));
  setPalette(pal);
  background_ = new CinematicBackground(child_, false, this);
  background_->setObjectName(QStringLiteral("authSceneBackground"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(background_);

  if (cta_) {
    panel_ = new CtaPanel(this);
    panel_->setObjectName(QStringLiteral("authCtaPanel"));
    auto* row = new QHBoxLayout(panel_);
    row->addWidget(cta_);
    // The panel is not in the layout; placePanel sets its geometry on each resize.
    panel_->raise();
  }
}

int AuthScene::ctaPanelHeight() { return kFadeHeight + ctaHeight() + kBottomGap; }

void AuthScene::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePanel();
}

void AuthScene::placePanel() {
  if (!panel_) return;
  const int side = int(AuthLayout::of(this).sidePadding);
  // Centred once the bar is held at its widest.
  const int inset = std::max(side, (width() - kCtaMaxWidth) / 2);
  // The top margin keeps the bar below the see-through fade; the bottom margin leaves the gap
  // under it.
  panel_->layout()->setContentsMargins(inset, kFadeHeight, inset, kBottomGap);
  const int height = ctaPanelHeight();
  panel_->setGeometry(0, this->height() - height, width(), height);
  panel_->raise();
}

}  // namespace orvane
