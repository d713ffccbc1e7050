/*
 * Paints the player overlay's parts. paintOverlayPanel draws the shared dark rounded box with its
 * drop shadow; on whole pixels it copies a cached nine-part pixmap, and otherwise it draws the
 * shapes directly. Every panel-backed part uses it. Each widget keeps what it shows in fields that
 * its setters change before calling update(). For percentages and rail geometry the widgets read
 * player_overlay's rules. They report the viewer's presses, holds and drags through callback
 * members that may be left empty. The interactive parts never take keyboard focus, and the
 * display-only parts let the mouse through.
 */
#include "features/player/player_overlay_parts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "features/player/player_overlay_rules.h"
#include "ui/elided_text.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The panel body is a near-black fill that lets a little of the picture through; kFaint is the
// empty part of every level track.
const QColor kPanel(8, 12, 18, 214);
const QColor kFaint(255, 255, 255, 46);

// The 3 px pen is inset by its half width, so the whole ring lies inside r.
void paintHoverRing(QPainter& p, const QRectF& r, double radius, const QColor& accent) {
  QPen pen(accent, 3);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
}

// An invalid colour means no accent was given, so the part falls back to its palette's accent.
QColor accentOr(const QColor& accent, const QWidget* w) {
  return accent.isValid() ? accent : paletteAccent(w->palette());
}

}  // namespace

// The three shadow layers go down first, widest and faintest first (alpha 66, 44, 22). Layer i
// grows i px sideways and sits 3 px lower, so together they reach 3 px to the sides and 6 px below
// but not above the top. The body is then inset by half the border width so its stroke stays
// within rect.
void paintOverlayPanelShapes(QPainter& p, const QRectF& rect, double radius, const QColor& border,
                             double borderWidth) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 3; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, 22 * i));
    p.drawRoundedRect(rect.adjusted(-i, -i + 3, i, i + 3), radius + i, radius + i);
  }
  p.setBrush(kPanel);
  p.setPen(border.isValid() ? QPen(border, borderWidth) : Qt::NoPen);
  const double inset = border.isValid() ? borderWidth / 2 : 0;
  p.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  p.restore();
}

// Falls back to drawing the shapes whenever a stretched copy would blur or overlap. That happens
// with a scaled or rotated transform, a fractional device pixel ratio, offset or rect, or a panel
// too small for its four corners.
void paintOverlayPanel(QPainter& p, const QRectF& rect, double radius, const QColor& border,
                       double borderWidth) {
  // Filling four antialiased shapes again on every repaint of a head-up box (each zap key repaints
  // one, at a new width) is costly, so a small panel is drawn once per look and stretched: its
  // corners are kept and its straight middle rows and columns are all alike.
  const QTransform& t = p.worldTransform();
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The shadow reaches 3 px beyond the sides and the top and 6 px below; the corners lie within
  // `edge` of the padded panel's sides.
  constexpr int kPad = 3, kBelow = 6, kMiddle = 8;
  // Each corner fits in the radius rounded up plus 8: radius 12 gives edge 20, enough for the
  // curve and the shadow's spread.
  const int edge = int(std::ceil(radius)) + 8;
  const QRectF padded = rect.adjusted(-kPad, -kPad, kPad, kBelow);
  const auto whole = [](double v) { return v == std::floor(v); };
  if (t.type() > QTransform::TxTranslate || !whole(dpr) || !whole(t.dx()) || !whole(t.dy()) ||
      !whole(rect.x()) || !whole(rect.y()) || !whole(rect.width()) || !whole(rect.height()) ||
      padded.width() < 2 * edge || padded.height() < 2 * edge) {
    paintOverlayPanelShapes(p, rect, radius, border, borderWidth);
    return;
  }
  // The key holds every input that changes the pixels except the size, which the stretching
  // absorbs. The validity flag keeps a transparent black border apart from no border at all, since
  // rgba is 0 for both.
  const QString key = QStringLiteral("orvane-panel:%1:%2:%3:%4:%5")
                          .arg(radius)
                          .arg(border.isValid() ? border.rgba() : 0u)
                          .arg(border.isValid())
                          .arg(borderWidth)
                          .arg(dpr);
  QPixmap panel;
  if (!QPixmapCache::find(key, &panel)) {
    // The cache is the smallest panel with four corners and an 8 px middle. Radius 12 gives a 48
    // px square times the device pixel ratio, with the box drawn at (3, 3, 42, 39) so its shadow
    // fits 3 px to the sides and 6 px below.
    const int side = 2 * edge + kMiddle;
    panel = QPixmap(QSize(side, side) * int(dpr));
    panel.setDevicePixelRatio(dpr);
    panel.fill(Qt::transparent);
    QPainter q(&panel);
    paintOverlayPanelShapes(q, QRectF(kPad, kPad, side - 2 * kPad, side - kPad - kBelow), radius,
                            border, borderWidth);
    q.end();
    QPixmapCache::insert(key, panel);
  }
  // Nine parts: the corners as they are, the sides and the middle stretched along their length
  // (or narrowed: all the middle's rows and columns are alike).
  const double cuts[2][4] = {{0, double(edge), padded.width() - edge, padded.width()},
                             {0, double(edge), padded.height() - edge, padded.height()}};
  const double side = 2 * edge + kMiddle;
  const double from[4] = {0, double(edge), side - edge, side};
  // The target is cut at edge from each side. E.g. a 100 × 40 rect with radius 12 pads to 106 ×
  // 49, cut at 0, 20, 86, 106 across and 0, 20, 29, 49 down; its 66 × 9 middle is stretched from
  // the cache's 8 × 8 middle.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QRectF target(padded.x() + cuts[0][column], padded.y() + cuts[1][row],
                          cuts[0][column + 1] - cuts[0][column], cuts[1][row + 1] - cuts[1][row]);
      // Source rects are in the pixmap's device pixels, so the logical cuts 0, 20, 28, 48 are
      // scaled by dpr.
      const QRectF source(from[column] * dpr, from[row] * dpr,
                          (from[column + 1] - from[column]) * dpr,
                          (from[row + 1] - from[row]) * dpr);
      p.drawPixmap(target, panel, source);
    }
  }
}

// ---------------------------------------------------------------- OverlayButton

OverlayButton::OverlayButton(double size, QWidget* parent)
    : QWidget(parent), size_(size), iconSize_(size * 0.55) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  // The hold timer fires once, kLongPressMs after a left press. It calls onLongPress only while
  // the button is still down and a handler is set, then marks the press as spent so the release
  // does not also tap.
  hold_.setSingleShot(true);
  hold_.setInterval(kLongPressMs);
  connect(&hold_, &QTimer::timeout, this, [this] {
    if (!pressed_ || !onLongPress) return;
    longFired_ = true;
    onLongPress();
  });
}

// Setting an icon drops any text, so only the icon paints.
void OverlayButton::setIcon(PlayerIcon icon) {
  icon_ = icon;
  text_.clear();
  update();
}

// Text replaces the icon, and the button refits its width to the text.
void OverlayButton::setText(const QString& text, const QFont& font) {
  text_ = text;
  font_ = font;
  icon_.reset();
  setFixedSize(sizeHint());
  update();
}

void OverlayButton::setIconColor(const QColor& color) {
  iconColor_ = color;
  update();
}

// The scale multiplies the button's side, its icon and its text padding; the button refits at
// once.
void OverlayButton::setScale(double scale) {
  scale_ = scale;
  setFixedSize(sizeHint());
}

// E.g. size 40 at scale 1.5 gives a 60 px square; text 80 px wide widens it to max(60, 80 + 36) =
// 116 × 60.
QSize OverlayButton::sizeHint() const {
  const int side = static_cast<int>(std::round(size_ * scale_));
  if (text_.isEmpty()) return {side, side};
  const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font_).horizontalAdvance(text_)));
  return {std::max(side, textWidth + static_cast<int>(24 * scale_)), side};
}

void OverlayButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  // Half the shorter side rounds a square button into a disc and a text button into a pill.
  const double radius = std::min(r.width(), r.height()) / 2;
  const QColor accent = paletteAccent(palette());
  // The backdrop shows for disc buttons and on hover; a custom fill_ wins over the hover glass.
  if (disc_ || hovered_) {
    p.setPen(Qt::NoPen);
    const QColor base = fill_.isValid() ? fill_ : themeColor(kThemeScrim, 120);
    p.setBrush(hovered_ && !fill_.isValid() ? themeColor(kThemeGlass, 34) : base);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
  }
  // The ring is drawn only on hover, and only when ring_ is set.
  if (hovered_ && ring_) paintHoverRing(p, r, radius - 1.5, accent);
  // The icon shrinks to 94 % while pressed and grows to 104 % on hover; text keeps its size.
  const double zoom = pressed_ ? 0.94 : (hovered_ ? 1.04 : 1.0);
  if (icon_) {
    paintPlayerIcon(p, *icon_, r, iconSize_ * scale_ * zoom, iconColor_);
  } else if (!text_.isEmpty()) {
    p.setFont(font_);
    p.setPen(iconColor_);
    p.drawText(r, Qt::AlignCenter, text_);
  }
}

void OverlayButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void OverlayButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void OverlayButton::mousePressEvent(QMouseEvent* event) {
  // Only the left button presses the button; other buttons go on to QWidget.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  longFired_ = false;
  hold_.start();
  update();
  event->accept();
}

void OverlayButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  hold_.stop();
  update();
  event->accept();
  // The release taps only if no long press fired and the pointer is still over the button, so
  // sliding off cancels the tap.
  if (!longFired_ && rect().contains(event->position().toPoint()) && onTap) onTap();
}

// ---------------------------------------------------------------- HudBox

HudBox::HudBox(const QFont& font, QWidget* parent) : QWidget(parent), font_(font) {
  // The HUD only shows text: the mouse passes through it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void HudBox::setText(const QString& text) {
  text_ = text;
  // The box refits to its text on every change.
  resize(sizeHint());
  update();
}

void HudBox::setColors(const QColor& text, const QColor& border) {
  textColor_ = text;
  border_ = border;
  update();
}

void HudBox::setTextFont(const QFont& font) {
  // An equal font returns early, which avoids a needless refit and repaint.
  if (font == font_) return;
  font_ = font;
  resize(sizeHint());
  update();
}

// The margins match paintEvent: the panel is inset 4 px at the sides, 2 px at the top and 6 px
// below for its shadow, and the text 16 px at the sides. E.g. text 120 px wide in a font 20 px
// high makes a 152 × 38 box whose panel is 144 × 30.
QSize HudBox::sizeHint() const {
  const QFontMetricsF m(font_);
  return {static_cast<int>(std::ceil(m.horizontalAdvance(text_))) + 32,
          static_cast<int>(std::ceil(m.height())) + 18};
}

void HudBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintOverlayPanel(p, QRectF(rect()).adjusted(4, 2, -4, -6), 12, border_);
  p.setFont(font_);
  p.setPen(textColor_);
  const QRectF text = QRectF(rect()).adjusted(16, 2, -16, -6);
  // Eliding matters only once the box is held narrower than its hint.
  p.drawText(text, Qt::AlignCenter, elidedText(QFontMetricsF(font_), text_, text.width()));
}

// ---------------------------------------------------------------- LevelHud

LevelHud::LevelHud(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  resize(sizeHint());
}

// The value is clamped into 0..1, and the HUD shows itself with the new kind and accent.
void LevelHud::show(const QString& kind, double value, const QColor& accent) {
  kind_ = kind;
  value_ = std::clamp(value, 0.0, 1.0);
  accent_ = accent;
  setVisible(true);
  update();
}

void LevelHud::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor accent = accentOr(accent_, this);
  // The panel is inset 2 px on three sides and 6 px below, which leaves room for its shadow.
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -6);
  paintOverlayPanel(p, r, 16, withOpacity(accent, 0.55));
  const int percent = player_overlay::levelPercent(value_);
  // The "brightness" kind shows the sun. Any other kind shows a speaker, crossed out when the
  // level rounds to 0 %.
  const PlayerIcon icon = kind_ == QLatin1String("brightness")
                              ? PlayerIcon::sun
                              : (percent > 0 ? PlayerIcon::speakerHigh : PlayerIcon::speakerOff);
  paintPlayerIcon(p, icon, QRectF(r.x(), r.y() + 12, r.width(), 30), 30, Qt::white);
  // Measured from r's top: the icon takes 12..42, the track 54..60 and the percentage 66..96.
  const QRectF track(r.x() + 16, r.y() + 54, r.width() - 32, 6);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kFaint);
  p.drawRoundedRect(track, 3, 3);
  p.setBrush(accent);
  p.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * value_, track.height()), 3, 3);
  p.setPen(Qt::white);
  p.setFont(kitFont(type::subtitleHeavy));
  p.drawText(QRectF(r.x(), r.y() + 66, r.width(), 30), Qt::AlignCenter,
             locale().toString(percent) + u'%');
}

// ---------------------------------------------------------------- EdgeLevelRail

namespace {
constexpr double kRailTop = 30;     // icon and its margins above the track area
constexpr double kRailBottom = 26;  // percentage and its margins below it
}  // namespace

EdgeLevelRail::EdgeLevelRail(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void EdgeLevelRail::setIcon(PlayerIcon icon) {
  icon_ = icon;
  update();
}

void EdgeLevelRail::setValue(double value) {
  value_ = std::clamp(value, 0.0, 1.0);
  update();
}

void EdgeLevelRail::setAccent(const QColor& accent) {
  accent_ = accent;
  update();
}

// The band between the icon and the percentage, in which the track is centred. Its height comes
// from railLayoutHeight of the widget height and never goes below 0.
QRectF EdgeLevelRail::trackArea() const {
  const double h = player_overlay::railLayoutHeight(height());
  return QRectF(0, kRailTop, width(), std::max(0.0, h - kRailTop - kRailBottom));
}

QRectF EdgeLevelRail::trackRect() const {
  const QRectF area = trackArea();
  const double t = player_overlay::railTrackHeight(height());
  // The track is 8 px wide, centred in that band, and railTrackHeight tall.
  return QRectF(area.center().x() - 4, area.center().y() - t / 2, 8, t);
}

void EdgeLevelRail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // On whole pixels the panel is copied, not filled shape by shape at every repaint (both rails
  // repaint with the picture under them at each zap while the controls show).
  paintOverlayPanel(p, QRectF(rect()), 18, themeColor(kThemeGlass, 36));
  paintPlayerIcon(p, icon_, QRectF(0, 6, width(), 22), 20, Qt::white);
  const QRectF track = trackRect();
  p.setPen(Qt::NoPen);
  p.setBrush(kFaint);
  p.drawRoundedRect(track, 4, 4);
  // The fill grows up from the track's bottom edge.
  const double fill = player_overlay::railFillHeight(value_, track.height());
  p.setBrush(accentOr(accent_, this));
  p.drawRoundedRect(QRectF(track.x(), track.bottom() - fill, track.width(), fill), 4, 4);
  p.setPen(Qt::white);
  p.setFont(kitFont(type::noteBold));
  // The percentage sits in the bottom band, 6 px above the edge.
  p.drawText(QRectF(0, height() - kRailBottom, width(), kRailBottom - 6), Qt::AlignCenter,
             locale().toString(player_overlay::levelPercent(value_)) + u'%');
}

void EdgeLevelRail::mousePressEvent(QMouseEvent* event) {
  event->accept();  // the rail's own: never the screen's gestures
  // A press counts on the band or within 20 px either side of the track; only a left press there
  // starts a drag.
  const QRectF pointerArea = trackArea().united(trackRect().adjusted(-20, 0, 20, 0));
  if (event->button() != Qt::LeftButton || !pointerArea.contains(event->position())) return;
  dragging_ = true;
  moved_ = false;
  pressY_ = lastY_ = event->position().y();
}

void EdgeLevelRail::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  const double y = event->position().y();
  // The first 3 px of movement are ignored, so a shaky tap still lands as a tap on release.
  if (!moved_ && std::abs(y - pressY_) < 3) return;
  moved_ = true;
  // Each move applies only the pixels moved since the last event to value_. value_ changes only
  // through setValue, so the next step builds on whatever level the owner set in answer to
  // onChanged.
  const double next =
      player_overlay::railLevelAfterDrag(value_, y - lastY_, trackRect().height());
  lastY_ = y;
  if (onChanged) onChanged(next);
}

void EdgeLevelRail::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  dragging_ = false;
  if (moved_) return;
  // A tap counts from the top of the track itself, not of the area it is centred in.
  const QRectF track = trackRect();
  const double level = player_overlay::railLevelAt(event->position().y() - track.top(),
                                                   track.height());
  if (onChanged) onChanged(level);
}

// ---------------------------------------------------------------- SeekHoldControl

namespace {
// Unscaled sizes of the hint box, the gap below it and the square button: 92 px tall in all.
constexpr double kHintHeight = 30;
constexpr double kHintGap = 6;
constexpr double kSeekButton = 56;
}  // namespace

// A direction below 1 shows the rewind icon; any other value shows forward.
SeekHoldControl::SeekHoldControl(int direction, QWidget* parent)
    : QWidget(parent), direction_(direction) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
  hold_.setSingleShot(true);
  hold_.setInterval(OverlayButton::kLongPressMs);
  // With the button still down after kLongPressMs, the press becomes a hold. onHoldStart runs now,
  // and the release will call onHoldEnd instead of onTap.
  connect(&hold_, &QTimer::timeout, this, [this] {
    if (!pressed_) return;
    holding_ = true;
    if (onHoldStart) onHoldStart();
  });
  // The hint fades in or out over 120 ms by animating hintOpacity_, repainting at each step.
  fade_ = new QVariantAnimation(this);
  fade_->setDuration(120);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    hintOpacity_ = v.toDouble();
    update();
  });
}

void SeekHoldControl::setHint(std::optional<QString> hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  // shownHint_ keeps the last text, so fading out to nullopt still has something to draw.
  if (hint_) shownHint_ = *hint_;
  fade_->stop();
  // The fade restarts from the current opacity, so a hint that changes mid-fade turns without a
  // jump.
  fade_->setStartValue(hintOpacity_);
  fade_->setEndValue(hint_ ? 1.0 : 0.0);
  fade_->start();
}

void SeekHoldControl::setFigure(const QString& figure) {
  if (figure == figure_) return;
  figure_ = figure;
  update();
}

void SeekHoldControl::setAccent(const QColor& accent) {
  accent_ = accent;
  update();
}

void SeekHoldControl::setScale(double scale) {
  scale_ = scale;
  setFixedSize(sizeHint());
}

// E.g. scale 1.25 gives round(107.5) = 108 px wide and round(115) = 115 px tall.
QSize SeekHoldControl::sizeHint() const {
  return {static_cast<int>(std::round(86 * scale_)),
          static_cast<int>(std::round((kHintHeight + kHintGap + kSeekButton) * scale_))};
}

QRectF SeekHoldControl::buttonRect() const {
  const double side = kSeekButton * scale_;
  // The button is a square at the bottom centre, and the hint uses the band above it.
  return QRectF((width() - side) / 2, height() - side, side, side);
}

void SeekHoldControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = accentOr(accent_, this);
  // A nearly faded or empty hint is skipped.
  if (hintOpacity_ > 0.01 && !shownHint_.isEmpty()) {
    p.setOpacity(hintOpacity_);
    const QFont font = kitFont(13 * scale_, QFont::ExtraBold);
    // The hint box is the text plus 18 px, never wider than the control.
    const double w = std::min<double>(width(), QFontMetricsF(font).horizontalAdvance(shownHint_) + 18);
    const QRectF box((width() - w) / 2, 0, w, kHintHeight * scale_);
    paintOverlayPanel(p, box, 8, withOpacity(accent, 0.7));
    p.setFont(font);
    p.setPen(accent);
    p.drawText(box, Qt::AlignCenter, shownHint_);
    p.setOpacity(1);
  }
  const QRectF button = buttonRect().adjusted(2, 2, -2, -2);
  p.setPen(QPen(hovered_ ? accent : withOpacity(accent, 0.6), hovered_ ? 3 : 1.2));
  p.setBrush(hovered_ ? themeColor(kThemeGlass, 34) : themeColor(kThemeScrim, 110));
  p.drawRoundedRect(button, 16 * scale_, 16 * scale_);
  const double iconSize = 34 * scale_ * (pressed_ ? 0.94 : 1.0);
  paintPlayerIcon(p, direction_ < 1 ? PlayerIcon::replay10 : PlayerIcon::forward10, button,
                  iconSize, Qt::white);
  // The figure inside the arrow, on the icon's 24-unit grid: 7 units high, its baseline at 15.2.
  const double unit = iconSize / 24;
  // E.g. iconSize 34 gives unit ≈ 1.42, a 10 px font and a baseline about 4.5 px below the
  // button's centre.
  QFont font = kitFont(7 * unit, QFont::Bold);
  font.setPixelSize(std::max(1, int(std::lround(7 * unit))));  // part of the icon: no text scale
  p.setFont(font);
  p.setPen(Qt::white);
  const QPointF centre = button.center();
  const double width = QFontMetricsF(font).horizontalAdvance(figure_);
  // The figure is centred across by its measured width.
  p.drawText(QPointF(centre.x() - width / 2, centre.y() + 3.2 * unit), figure_);
}

void SeekHoldControl::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Every press is accepted, but only a left press inside the button starts a tap or hold.
  if (event->button() != Qt::LeftButton || !buttonRect().contains(event->position())) return;
  pressed_ = true;
  holding_ = false;
  hold_.start();
  update();
}

void SeekHoldControl::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!pressed_) return;
  pressed_ = false;
  hold_.stop();
  update();
  // A hold ends with onHoldEnd and never taps; otherwise a tap needs the release inside the
  // button.
  if (holding_) {
    holding_ = false;
    if (onHoldEnd) onHoldEnd();
  } else if (buttonRect().contains(event->position()) && onTap) {
    onTap();
  }
}

void SeekHoldControl::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SeekHoldControl::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

// ---------------------------------------------------------------- SeekSlider

SeekSlider::SeekSlider(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // The slider stretches across and keeps a fixed 28 px height.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(28);
}

void SeekSlider::setRange(qint64 maximum, qint64 value) {
  if (dragging_) return;  // the viewer's finger wins over the stream's position
  // The maximum is at least 1, so the share in paintEvent never divides by zero; the value is
  // clamped into 0..maximum.
  maximum_ = std::max<qint64>(maximum, 1);
  value_ = std::clamp<qint64>(value, 0, maximum_);
  update();
}

void SeekSlider::setAccent(const QColor& accent) {
  accent_ = accent;
  update();
}

void SeekSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double cy = height() / 2.0;
  // The track runs 8 px in from each side and is 4 px high; moveTo uses the same insets, so a
  // pointer position maps onto the drawn track.
  const QRectF track(8, cy - 2, width() - 16, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(themeColor(kThemeGlass, 60));
  p.drawRoundedRect(track, 2, 2);
  const double share = static_cast<double>(value_) / static_cast<double>(maximum_);
  const QColor accent = accentOr(accent_, this);
  p.setBrush(accent);
  p.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * share, track.height()), 2, 2);
  const QPointF thumb(track.x() + track.width() * share, cy);
  p.setBrush(themeColor(kThemeScrim, 80));
  p.drawEllipse(thumb + QPointF(0, 1.5), 8, 8);
  // While dragged, the thumb takes the accent and grows a pixel, over a shadow 1.5 px lower.
  p.setBrush(dragging_ ? accent : QColor(Qt::white));
  p.drawEllipse(thumb, dragging_ ? 8 : 7, dragging_ ? 8 : 7);
}

void SeekSlider::moveTo(double x) {
  // E.g. width 216 gives a 200 px track, and x 58 gives share 0.25, so a maximum of 3600000 yields
  // 900000. The clamp holds pointers beyond the track at its ends; max(1, …) guards very small
  // widths.
  const double share = std::clamp((x - 8) / std::max(1.0, width() - 16.0), 0.0, 1.0);
  value_ = static_cast<qint64>(std::llround(share * static_cast<double>(maximum_)));
  update();
  // onChanged hears every step of a drag, not only the release.
  if (onChanged) onChanged(value_);
}

void SeekSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // A press jumps to the pointer at once and starts the drag.
  dragging_ = true;
  moveTo(event->position().x());
}

void SeekSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (dragging_) moveTo(event->position().x());
}

void SeekSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing clears the drag, so setRange follows the stream's position again.
  dragging_ = false;
  update();
}

// ---------------------------------------------------------------- ProgressLine

ProgressLine::ProgressLine(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A 3 px strip that only shows progress: the mouse passes through it.
  setFixedHeight(3);
}

void ProgressLine::setProgress(double progress, const QColor& accent) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  accent_ = accent;
  update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), themeColor(kThemeGlass, 40));
  // The filled part is the clamped progress share of the width.
  p.fillRect(QRectF(0, 0, width() * progress_, height()), accentOr(accent_, this));
}

// ---------------------------------------------------------------- OverlayText

OverlayText::OverlayText(const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), font_(font), color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Unchanged text returns early; otherwise updateGeometry makes the layout ask for the size again.
void OverlayText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void OverlayText::setWrap(bool wrap) {
  wrap_ = wrap;
  // A fixed height would hold a wrapped text to one line and paint the rest over its neighbours.
  QSizePolicy policy = sizePolicy();
  policy.setVerticalPolicy(wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(wrap);
  setSizePolicy(policy);
  updateGeometry();
}

void OverlayText::setFont(const QFont& font) {
  font_ = font;
  updateGeometry();
  update();
}

void OverlayText::setColor(const QColor& color) {
  color_ = color;
  update();
}

QSize OverlayText::sizeHint() const {
  const QFontMetricsF m(font_);
  // A chip adds 10 px on each side and 8 px in height for its pill.
  const int pad = chip_ ? 10 : 0;
  return {static_cast<int>(std::ceil(m.horizontalAdvance(text_))) + 2 * pad + 1,
          static_cast<int>(std::ceil(m.height())) + (chip_ ? 8 : 0)};
}

QSize OverlayText::minimumSizeHint() const {
  // Plain text may shrink to zero width and elides when it paints; a chip keeps its full size.
  if (chip_) return sizeHint();
  return {0, sizeHint().height()};
}

int OverlayText::heightForWidth(int width) const {
  // Lays the text out at the given width in an unbounded-height box; chip padding is not counted.
  const QRectF bound = QFontMetricsF(font_).boundingRect(QRectF(0, 0, width, 1e5),
                                                         Qt::TextWordWrap | alignment_, text_);
  return static_cast<int>(std::ceil(bound.height()));
}

void OverlayText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF r = rect();
  // A chip paints a pill behind the text and insets the text 10 px on each side, matching
  // sizeHint's padding.
  if (chip_) {
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(kThemeScrim, 150));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    r.adjust(10, 0, -10, 0);
  }
  p.setFont(font_);
  p.setPen(color_);
  // Wrapped text draws every line; otherwise one line is drawn, elided to the width.
  if (wrap_) {
    p.drawText(r, static_cast<int>(alignment_) | Qt::TextWordWrap, text_);
  } else {
    p.drawText(r, static_cast<int>(alignment_), elidedText(QFontMetricsF(font_), text_, r.width()));
  }
}

}  // namespace orvane
