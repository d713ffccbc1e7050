/*
 * A fixed-size round back button. FrostedCircle paints the disc and sits inside a FocusableTile,
 * which handles focus and taps and runs the given callback. The frost is made by re-rendering the
 * ancestors behind the disc into an image, shrinking it, blurring it and drawing it under a white
 * tint. A left press on the tile is caught by the owner's event filter, which records the point
 * and restarts the splash animation. Each of that animation's value changes repaints the disc, and
 * FrostedCircle reads the animation and the press point directly as a friend.
 */
#include "ui/auth/auth_back_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "ui/auth/auth_icons.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kFocusBorderWidth = 2;
// The backdrop is blurred at a quarter of its size: the same look for a sixteenth of the work.
constexpr int kBlurDownscale = 4;

// What lies behind `area` of `self`: each ancestor from the window down, drawn without its
// children, so the button itself and its siblings never appear in it.
QImage backdropBehind(const QWidget* self, const QRect& area) {
  // The background colour shows wherever no ancestor paints, for example past the window's edge,
  // instead of leaving transparent pixels.
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(kThemeBackground));
  QList<QWidget*> chain;
  // Prepending orders the chain from the window downward, so outer widgets paint first. The walk
  // stops at the window, so nothing outside it is drawn.
  for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
    chain.prepend(w);
    if (w->isWindow()) break;
  }
  QPainter painter(&image);
  for (QWidget* w : chain) {
    const QPoint at = self->mapTo(w, area.topLeft());
    // The source is clipped to the ancestor's rect. The target offset (source - at) keeps a
    // clipped piece in its right place within the image.
    const QRect source = QRect(at, area.size()) & w->rect();
    if (source.isEmpty()) continue;
    // Only DrawWindowBackground is passed, not DrawChildren, so each ancestor renders without its
    // children and the button never paints itself into its backdrop.
    w->render(&painter, source.topLeft() - at, QRegion(source), QWidget::DrawWindowBackground);
  }
  return image;
}

}  // namespace

// The glass disc: blurred backdrop, white tint and border, the chevron and the ink splash.
class FrostedCircle : public QWidget {
 public:
  explicit FrostedCircle(AuthBackButton* owner) : owner_(owner) {
    setFixedSize(AuthBackButton::kSize, AuthBackButton::kSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the 1 px border stroke inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath circle;
    circle.addEllipse(disc);
    p.save();
    // The clip confines the frost, the tint and the splash to the circle; the border and chevron
    // are drawn after restore.
    p.setClipPath(circle);
    paintFrost(p);
    p.fillPath(circle, withOpacity(Qt::white, 0.10));
    paintSplash(p);
    p.restore();
    p.setPen(QPen(withOpacity(Qt::white, 0.22), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    const int s = AuthBackButton::kChevronSize;
    const QPixmap chevron = paintAuthIcon(AuthIcon::chevronLeft, s, Qt::white, devicePixelRatioF());
    // The chevron's weight sits left of its box; a nudge right centres it by eye.
    p.drawPixmap(QPointF((width() - s) / 2.0 + 0.5, (height() - s) / 2.0), chevron);
  }

 private:
  void paintFrost(QPainter& p) {
    // Three sigma of margin on each side gives the blur real pixels at the disc's edge. For sigma
    // 18 the reach is 54, so a 44 px disc samples 152 px.
    const int reach = int(std::ceil(3 * AuthBackButton::kBlurSigma));
    const QRect area = rect().adjusted(-reach, -reach, reach, reach);
    const QImage behind = backdropBehind(this, area);
    // With a downscale of 4, the 152 px area becomes 38 px, and the sigma is divided by 4 as well
    // (18 becomes 4.5).
    QImage small = behind.scaled(behind.size() / kBlurDownscale, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    blurImage(small, AuthBackButton::kBlurSigma / kBlurDownscale);
    // The small blurred image is stretched back over the full area, which extends past the widget;
    // the clip path trims it.
    p.drawImage(QRectF(area), small);
  }

  void paintSplash(QPainter& p) {
    const double t = owner_->splash_.currentValue().toDouble();
    if (owner_->splash_.state() != QAbstractAnimation::Running || t <= 0) return;
    // The radius grows from 0.35 × 44 ≈ 15 px to 1.25 × 44 = 55 px while the alpha falls from 0.22
    // to 0.
    const double radius = AuthBackButton::kSize * (0.35 + 0.9 * t);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(Qt::white, 0.22 * (1 - t)));
    p.drawEllipse(owner_->splashCentre_, radius, radius);
  }

  AuthBackButton* owner_;
};

AuthBackButton::AuthBackButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  body_ = new FrostedCircle(this);
  FocusableTile::Options options;
  options.onTap = std::move(onPressed);
  options.borderRadius = CornerRadii::all(kSize);
  options.scaleOnFocus = false;
  options.focusBorderWidth = kFocusBorderWidth;
  tile_ = new FocusableTile(body_, std::move(options), this);
  tile_->setObjectName(QStringLiteral("authBackTile"));
  tile_->setToolTip(backTooltip());
  tile_->setAccessibleName(backTooltip());
  // The filter on the tile sees presses that the tile itself consumes, so the splash can start at
  // the press point.
  tile_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tile_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  splash_.setStartValue(0.0);
  splash_.setEndValue(1.0);
  splash_.setDuration(360);
  splash_.setEasingCurve(QEasingCurve::OutCubic);
  // Each animation step repaints only the disc.
  connect(&splash_, &QVariantAnimation::valueChanged, body_, qOverload<>(&QWidget::update));
}

QString AuthBackButton::backTooltip() {
  // The "QFileDialog" context reuses the toolkit's own translation of "Back" whenever its
  // translations are installed.
  return QCoreApplication::translate("QFileDialog", "Back");
}

bool AuthBackButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tile_ && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // The press point is mapped from tile to disc coordinates, since the tile may pad around the
      // disc.
      splashCentre_ = body_->mapFrom(tile_, mouse->position());
      // Stopping before starting restarts the splash from 0 even when a press lands mid-splash.
      splash_.stop();
      splash_.start();
    }
  }
  // The event is not consumed, so the tile still receives the press and fires its tap.
  return QWidget::eventFilter(watched, event);
}

void AuthBackButton::changeEvent(QEvent* event) {
  // The tooltip follows the toolkit's language.
  if (event->type() == QEvent::LanguageChange) {
    tile_->setToolTip(backTooltip());
    tile_->setAccessibleName(backTooltip());
  }
  QWidget::changeEvent(event);
}

}  // namespace orvane
