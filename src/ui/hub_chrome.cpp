/*
 * HubTealFocusDecoration is a sibling that ignores the mouse and follows a FocusableTile through
 * an event filter on the tile and on its inner child. It sizes itself to the tile's content rect
 * grown by the shadow's reach and keeps itself below every sibling. Painting draws a cached image
 * of the drop shadow and accent halo, rebuilt only when the frame size, pixel ratio or accent
 * change, and then a thin accent border. HubBrandMark only passes its size on to the lockup in row
 * layout.
 */
#include "ui/hub_chrome.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

HubBrandMark::HubBrandMark(double size, QWidget* parent)
    : AppBrandLockup(size, std::nullopt, AppBrandLayout::row, parent) {}

namespace {

BoxShadow dropShadow() {
  // Opacity 0.3 becomes alpha lround(76.5) = 77.
  return BoxShadow{QColor(0, 0, 0, int(std::lround(255 * HubTealFocusDecoration::kShadowOpacity))),
                   QPointF(0, HubTealFocusDecoration::kShadowDrop),
                   HubTealFocusDecoration::kShadowBlur, 0};
}

BoxShadow halo(const QColor& accent) {
  return BoxShadow{withOpacity(accent, HubTealFocusDecoration::kGlowOpacity), QPointF(0, 0), 0,
                   HubTealFocusDecoration::kGlowSpread};
}

// How far the drawing reaches past the frame on each side.
QMarginsF reach() {
  const BoxShadow shadow = dropShadow();
  const double r = std::ceil(std::max(shadowReach(shadow), HubTealFocusDecoration::kGlowSpread)) + 1;
  // r is ceil(max(shadow reach, 3)) + 1 on the sides. The shadow is pushed 16 px down, so the top
  // needs r - 16 (at least 1) and the bottom needs r + 16.
  return QMarginsF(r, std::max(1.0, r - shadow.offset.y()), r, r + shadow.offset.y());
}

}  // namespace

HubTealFocusDecoration::HubTealFocusDecoration(FocusableTile* child)
    : QWidget(child->parentWidget()), child_(child) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  child->installEventFilter(this);
  if (child->child()) child->child()->installEventFilter(this);
  follow();
}

QRectF HubTealFocusDecoration::frameRect() const {
  if (!child_) return {};
  QRectF content(child_->rect());
  // The inner child's geometry is in the tile's coordinates, and translating by the tile's
  // position brings it into the parent's. Any room the tile keeps around its child stays outside
  // the frame.
  if (QWidget* inner = child_->child()) content = QRectF(inner->geometry());
  return content.translated(QPointF(child_->pos()));
}

void HubTealFocusDecoration::follow() {
  if (!child_) {
    hide();
    return;
  }
  setGeometry((frameRect() + reach()).toAlignedRect());
  setVisible(child_->isVisibleTo(parentWidget()));
  // Beneath every sibling: its shadow must not darken a neighbour.
  lower();
  update();
}

bool HubTealFocusDecoration::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
      // Both the tile and its inner child are watched, so moving or resizing either one re-places
      // the frame.
      if (watched == child_ || (child_ && watched == child_->child())) follow();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void HubTealFocusDecoration::paintEvent(QPaintEvent*) {
  const QRectF frame = frameRect().translated(-QPointF(pos()));
  if (frame.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = paletteAccent(palette());
  const double dpr = devicePixelRatioF();
  if (shadow_.isNull() || shadowFor_ != frame.size() || shadowDpr_ != dpr ||
      shadowAccent_ != accent) {
    // Made once per size: a blur of a door-sized shape is too dear for every frame.
    const QRectF box(QPointF(0, 0), frame.size());
    const QMarginsF m = reach();
    // The image covers the box plus the reach on every side, in device pixels. shadowAt_ is the
    // offset from the frame's top-left to the image's corner.
    shadow_ = QImage((box + m).size().toSize() * dpr, QImage::Format_ARGB32_Premultiplied);
    shadow_.setDevicePixelRatio(dpr);
    shadow_.fill(Qt::transparent);
    QPainter s(&shadow_);
    s.setRenderHint(QPainter::Antialiasing);
    s.translate(m.left(), m.top());
    paintBoxShadows(s, box, kRadius, {dropShadow(), halo(accent)});
    shadowFor_ = frame.size();
    shadowDpr_ = dpr;
    shadowAccent_ = accent;
    shadowAt_ = QPointF(-m.left(), -m.top());
  }
  p.drawImage(frame.topLeft() + shadowAt_, shadow_);
  // The tile's content covers the frame's inside; the border sits on its edge.
  p.setPen(QPen(withOpacity(accent, kBorderOpacity), 1));
  p.setBrush(Qt::NoBrush);
  // Growing the rect by half a pixel lays the 1 px pen just outside the content, and the radius
  // grows to match.
  p.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), kRadius + 0.5, kRadius + 0.5);
}

}  // namespace orvane
