#include "ui/focus/focusable_tile.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "ui/focus/directional_focus.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/remote_keys.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/focus/sole_child.h"

namespace orvane {

// Draws the tile and its children scaled about their centre; a widget cannot scale its child
// widgets, but an effect may paint past the widget's own rectangle.
class TileZoomEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

  qreal scale() const { return scale_; }
  void setScale(qreal scale) {
    if (scale == scale_) return;
    scale_ = scale;
    updateBoundingRect();
    update();
  }

  QRectF boundingRectFor(const QRectF& rect) const override {
    const QSizeF size = rect.size() * scale_;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
  }

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (pixmap.isNull()) return;
    const QRectF source(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(source.center());
    painter->scale(scale_, scale_);
    painter->translate(-source.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
  }

 private:
  qreal scale_ = 1.0;
};

namespace {

void runAction(const std::function<void()>& action) {
  if (!action) return;
  const auto copy = action;  // the action may replace the tile's options or delete the tile
  copy();
}

QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii) {
  const qreal limit = std::min(rect.width(), rect.height()) / 2;
  auto cut = [limit](qreal r) { return std::clamp(r, qreal(0), std::max(limit, qreal(0))); };
  const qreal tl = cut(radii.topLeft), tr = cut(radii.topRight);
  const qreal br = cut(radii.bottomRight), bl = cut(radii.bottomLeft);
  QPainterPath path;
  path.moveTo(rect.left() + tl, rect.top());
  path.lineTo(rect.right() - tr, rect.top());
  path.arcTo(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr, 90, -90);
  path.lineTo(rect.right(), rect.bottom() - br);
  path.arcTo(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  path.lineTo(rect.left() + bl, rect.bottom());
  path.arcTo(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  path.lineTo(rect.left(), rect.top() + tl);
  path.arcTo(rect.left(), rect.top(), 2 * tl, 2 * tl, 180, -90);
  path.closeSubpath();
  return path;
}

CornerRadii shrink(const CornerRadii& r, qreal by) {
  auto s = [by](qreal v) { return std::max(qreal(0), v - by); };
  return {s(r.topLeft), s(r.topRight), s(r.bottomRight), s(r.bottomLeft)};
}

}  // namespace

FocusableTile::FocusableTile(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), child_(child) {
  setFocusPolicy(Qt::TabFocus);
  // Hover moves reach the tile whichever of its children lies under the pointer.
  setAttribute(Qt::WA_Hover);
  setSoleChild(this, child_);
  pointerHold_.setParent(this);
  pointerHold_.setSingleShot(true);
  pointerHold_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&pointerHold_, &QTimer::timeout, this, &FocusableTile::onPointerHoldTimeout);
  highlightAnimation_ = new QVariantAnimation(this);
  highlightAnimation_->setDuration(int(kHighlightDuration.count()));
  highlightAnimation_->setEasingCurve(focus::easeOut());
  connect(highlightAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyProgress(value.toReal()); });
  applyOptions();
  DirectionalFocus::ensureInstalled();
}

FocusableTile::~FocusableTile() {
  keys_.cancel();
  if (node_) node_->detach(this);
}

void FocusableTile::setOptions(Options options) {
  options_ = std::move(options);
  applyOptions();
}

void FocusableTile::applyOptions() {
  attachNode(options_.focusNode ? options_.focusNode : focusNode());
  setCursor(options_.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  focus::setEntryFocus(this, options_.autofocus);
  const int ring = int(std::ceil(options_.focusBorderWidth));
  setContentsMargins(options_.padding + QMargins(ring, ring, ring, ring));
  applyProgress(progress_);
  update();
}

FocusNode* FocusableTile::focusNode() {
  if (options_.focusNode) return options_.focusNode;
  if (!ownNode_) ownNode_ = new FocusNode({}, this);
  return ownNode_;
}

void FocusableTile::attachNode(FocusNode* node) {
  if (node_ == node) return;
  if (node_) node_->detach(this);
  node_ = node;
  if (node_) node_->attach(this);
}

qreal FocusableTile::zoom() const { return zoomEffect_ ? zoomEffect_->scale() : 1.0; }

bool FocusableTile::event(QEvent* event) {
  // Only a pointer that moves over the tile hovers it: a tile that appears under a pointer at
  // rest (a sheet opening where the pointer was left) would otherwise wear a second ring. The
  // hover move's own old position cannot tell: it equals the new one.
  if (event->type() == QEvent::HoverMove) {
    const auto* hover = static_cast<QHoverEvent*>(event);
    if (hover->globalPosition() != pointerAtEntry_ && rect().contains(hover->position().toPoint()))
      setHovered(true);
  }
  // Keys the tile acts on win over application shortcuts bound to the same keys.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (TileKeys::wants(*key, bool(options_.onLongPress))) {
      key->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

TileKeys::Actions FocusableTile::keyActions() {
  QPointer<FocusableTile> self(this);
  return {options_.onTap, options_.onLongPress, [self] { return self && self->isVisible(); }};
}

void FocusableTile::keyPressEvent(QKeyEvent* event) {
  if (keys_.press(*event, keyActions())) return;
  QWidget::keyPressEvent(event);
}

void FocusableTile::keyReleaseEvent(QKeyEvent* event) {
  if (keys_.release(*event, keyActions()) || event->isAutoRepeat()) return;
  QWidget::keyReleaseEvent(event);
}

void FocusableTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pointerLongFired_ = false;
  pressPos_ = event->position().toPoint();
  if (options_.onLongPress) pointerHold_.start();
  event->accept();
}

void FocusableTile::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() >
                      QApplication::startDragDistance()) {
    pressed_ = false;
    pointerHold_.stop();
  }
  QWidget::mouseMoveEvent(event);
}

void FocusableTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  event->accept();
  const bool wasTap =
      pressed_ && !pointerLongFired_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  pointerHold_.stop();
  if (wasTap) runAction(options_.onTap);
}

void FocusableTile::onPointerHoldTimeout() {
  if (!pressed_ || !isVisible()) return;
  pointerLongFired_ = true;
  runAction(options_.onLongPress);
}

void FocusableTile::enterEvent(QEnterEvent* event) {
  pointerAtEntry_ = event->globalPosition();
  QWidget::enterEvent(event);
}

void FocusableTile::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void FocusableTile::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  setFocused(true);
}

void FocusableTile::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The key's release goes where the focus went now: a hold in progress ends here.
  keys_.cancel();
  // The highlight stays while another window or a popup has the keyboard for a moment.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  setFocused(false);
}

void FocusableTile::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && focused_ && !hasFocus()) {
    setFocused(false);
  }
}

void FocusableTile::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (options_.autofocus) focus::requestAutofocus(this);
}

void FocusableTile::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  pressed_ = false;
  pointerHold_.stop();
  setHovered(false);
}

void FocusableTile::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  updateHighlight();
  if (focused) {
    scrollPending_ = true;
    QTimer::singleShot(0, this, [this] { settleScroll(); });
  }
  if (options_.onFocusChange) {
    const auto notify = options_.onFocusChange;
    notify(focused);
  }
}

void FocusableTile::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  updateHighlight();
}

void FocusableTile::updateHighlight() {
  const qreal target = isHighlighted() ? 1.0 : 0.0;
  highlightAnimation_->stop();
  if (progress_ == target) return;
  highlightAnimation_->setStartValue(progress_);
  highlightAnimation_->setEndValue(target);
  highlightAnimation_->start();
}

void FocusableTile::applyProgress(qreal progress) {
  progress_ = progress;
  const qreal scale = 1.0 + (targetZoom() - 1.0) * progress_;
  if (scale == 1.0) {
    if (zoomEffect_) setGraphicsEffect(nullptr);  // deletes it; plain painting is cheaper
    zoomEffect_ = nullptr;
  } else {
    if (!zoomEffect_) {
      zoomEffect_ = new TileZoomEffect(this);
      setGraphicsEffect(zoomEffect_);
    }
    zoomEffect_->setScale(scale);
  }
  update();
}

void FocusableTile::paintEvent(QPaintEvent*) {
  if (progress_ <= 0) return;  // the ring is there but transparent
  QColor colour = palette().color(QPalette::Highlight);
  colour.setAlphaF(colour.alphaF() * float(progress_));
  QPainter painter(this);
  QRectF outer(rect());
  CornerRadii radii = options_.borderRadius.value_or(CornerRadii{});
  qreal width = options_.focusBorderWidth;
  if (options_.ringHalo.isValid() && width > 1) {
    QColor halo = options_.ringHalo;
    halo.setAlphaF(halo.alphaF() * float(progress_));
    paintRing(painter, outer, radii, 1, halo);
    outer.adjust(1, 1, -1, -1);
    radii = {std::max<qreal>(0, radii.topLeft - 1), std::max<qreal>(0, radii.topRight - 1),
             std::max<qreal>(0, radii.bottomRight - 1), std::max<qreal>(0, radii.bottomLeft - 1)};
    width -= 1;
  }
  paintRing(painter, outer, radii, width, colour);
}

void FocusableTile::settleScroll() {
  if (!scrollPending_) return;
  scrollPending_ = false;
  // A tile the focus already left scrolls nothing: the view belongs to the one that holds it.
  if (isVisible() && focused_) scrollIntoView();
}

void FocusableTile::scrollIntoView() { focus::scrollIntoView(this, QRectF(rect())); }

// The zoom the tile can show whole: 1.02, or less where its container leaves less room around it
// (a row as wide as its card), so that the grown ring is never cut. A scroll area's viewport does
// not count: focus arrival scrolls the tile into it.
qreal FocusableTile::targetZoom() const {
  if (!options_.scaleOnFocus || width() <= 0 || height() <= 0) return 1.0;
  // Inside a container drawn through an effect of its own (a notice's shadow) the zoom's effect
  // would be nested in it, and Qt does not draw the tile then at all: the tile stays unscaled.
  for (const QWidget* p = parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (p->graphicsEffect() && !qobject_cast<const FocusableTile*>(p)) return 1.0;
  // Where the ancestors let the tile paint, in the tile's own coordinates; inside a scroll area,
  // only those within its content.
  std::optional<QRectF> area;
  for (const QWidget* p = parentWidget(); p; p = p->parentWidget()) {
    const auto* scroll = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (scroll && scroll->viewport() == p) break;
    const QRectF shown(QPointF(mapFrom(p, QPoint(0, 0))), QSizeF(p->size()));
    area = area ? (*area & shown) : shown;
    if (p->isWindow()) break;
  }
  if (!area) return kFocusZoom;
  const qreal roomX = std::min(-area->left(), area->right() - width());
  const qreal roomY = std::min(-area->top(), area->bottom() - height());
  return std::clamp(std::min(1.0 + 2.0 * roomX / width(), 1.0 + 2.0 * roomY / height()), 1.0,
                    kFocusZoom);
}

int FocusableTile::zoomOverflow(qreal extent) {
  return int(std::ceil(extent * (kFocusZoom - 1.0) / 2.0));
}

void FocusableTile::paintRing(QPainter& painter, const QRectF& outer, const CornerRadii& radii,
                              qreal width, const QColor& colour) {
  if (width <= 0 || colour.alpha() == 0) return;
  const QRectF inner = outer.adjusted(width, width, -width, -width);
  const QPainterPath ring =
      roundedPath(outer, radii).subtracted(roundedPath(inner, shrink(radii, width)));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ring, colour);
  painter.restore();
}

}  // namespace orvane
