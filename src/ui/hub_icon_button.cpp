#include "ui/hub_icon_button.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Room above and to the right for the badge that sticks out of the corner.
constexpr int kOverhang = 4;
// Room to the left and below for the focus zoom, so the ring is not cut by this widget's edge.
constexpr int kZoomRoom = 1;

// The badge: an accent pill with a page-coloured edge and dark text.
class Badge : public KitLabel {
 public:
  explicit Badge(QWidget* parent)
      : KitLabel(QString(), kitFont(type::microHeavy), QColor::fromRgba(kThemeBackground),
                 Qt::AlignCenter, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(QColor::fromRgba(kThemeBackground), 1.5));
    painter.setBrush(paletteAccent(palette()));
    painter.drawRoundedRect(r, 8, 8);
    painter.end();
    KitLabel::paintEvent(event);
  }
};

}  // namespace

QString HubIconButton::badgeText(int count) {
  if (count <= 0) return {};
  // In the app language's digits (the default locale follows it).
  if (count > 9) return QLocale().toString(9) + u'+';
  return QLocale().toString(count);
}

HubIconButton::HubIconButton(KitIcon icon, std::function<void()> onPressed,
                             std::optional<QString> tooltip, int badgeCount, double size,
                             QWidget* parent)
    : QWidget(parent), size_(size) {
  const int edge = int(size);
  setFixedSize(kZoomRoom + edge + kOverhang, kOverhang + edge + kZoomRoom);
  // The disc fills the ring's inside exactly: the tile keeps the ring's width around its child.
  face_ = new KitIconDisc(icon, size - 6, 17, (size - 6) / 2 + 2);
  FocusableTile::Options options;
  options.onTap = std::move(onPressed);
  options.borderRadius = CornerRadii::all(20);
  options.scaleOnFocus = true;
  options.focusBorderWidth = 3;
  tile_ = new FocusableTile(face_, std::move(options), this);
  tile_->setGeometry(kZoomRoom, kOverhang, edge, edge);
  if (tooltip) tile_->setToolTip(*tooltip);
  badge_ = new Badge(this);
  badge_->raise();
  setBadgeCount(badgeCount);
}

void HubIconButton::setIcon(KitIcon icon) { face_->setIcon(icon); }

void HubIconButton::setBadgeCount(int count) {
  const QString text = badgeText(count);
  badge_->setText(text);
  badge_->setVisible(!text.isEmpty());
  const QFontMetricsF m(kitFont(type::microHeavy));
  const int w = std::max(16, int(std::ceil(m.horizontalAdvance(text) + 8)));
  // 2 past the top and right edges of the square.
  badge_->setGeometry(kZoomRoom + int(size_) + 2 - w, kOverhang - 2, w, 16);
}

QString HubIconButton::shownBadge() const { return badge_->isHidden() ? QString() : badge_->text(); }

}  // namespace orvane
