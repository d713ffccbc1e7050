/*
 * AuthProfileTile is a fixed-size widget kOverflow larger than its cell on every side. It holds a
 * traversal group with two FocusableTiles, each bound to its own FocusNode: the card, wrapping a
 * ProfileCardBody, and the remove button, wrapping a RemoveBody. Every options change goes through
 * apply(), which rewires the tap actions (cleared while disabled), tooltip, visibility and body,
 * and drops the cached glow. An event filter on the card fires onRemove after a pointer
 * press-and-hold and swallows the release that follows. paintEvent draws only the active card's
 * glow, behind the card.
 */
#include "ui/auth/auth_profile_tile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include <cmath>

#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/busy_spinner.h"
#include "ui/elided_text.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/profile_card_focus_policy.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The card's focus ring width; the body and glow are inset by it, rounded up where whole pixels
// are needed.
constexpr double kCardRing = 2.5;
constexpr double kRemoveRing = 2;
constexpr int kPadding = 12;
constexpr int kBadgeSize = 22;
constexpr int kTileSpinnerSize = 18;
constexpr int kAvatarSize = 32;
constexpr int kAddSquare = 40;
// The two corners of the profile backdrop's diagonal gradient.
constexpr QRgb kSlate = 0xFF1A2634;
constexpr QRgb kDeepTeal = 0xFF06302D;

void drawLine(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style,
              Qt::Alignment alignment) {
  const QFont font = style.font(appTextScale());
  p.setFont(font);
  p.setPen(style.color);
  // The text is elided to the box's width and drawn on a single line, centred vertically in the
  // box.
  const QString cut = elidedText(QFontMetricsF(font), text, box.width());
  p.drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine, cut);
}

double lineHeight(const TextStyle& style) {
  // Rounded up so stacked lines start on whole pixels.
  return std::ceil(QFontMetricsF(style.font(appTextScale())).height());
}

}  // namespace

// The card's content, drawn by one widget: the profile's body or the add card's.
class ProfileCardBody : public QWidget {
 public:
  explicit ProfileCardBody(AuthProfileTile* owner) : owner_(owner) {
    spinner_ = new BusySpinner(kTileSpinnerSize, authTeal(), 2.2, this);
    // (22 − 18) / 2 = 2 puts the spinner at (14, 14), centred on the badge's place at (12, 12);
    // paintProfile draws the check badge only when not busy, so the two never overlap.
    spinner_->move(kPadding + (kBadgeSize - kTileSpinnerSize) / 2,
                   kPadding + (kBadgeSize - kTileSpinnerSize) / 2);
  }
  void sync() {
    const auto& o = owner_->options();
    // The add card never shows the spinner, even when busy.
    spinner_->setVisible(o.busy && !o.isAdd);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& o = owner_->options();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect());
    QPainterPath card;
    card.addRoundedRect(box, AuthProfileTile::kRadius, AuthProfileTile::kRadius);
    p.save();
    // Clipping to the rounded card keeps the gradients out of the corners.
    p.setClipPath(card);
    if (o.isAdd) {
      p.fillPath(card, withOpacity(QColor::fromRgba(kThemeSurfaceHighest), 0.42));
      paintAdd(p, box);
    } else {
      paintProfileBackdrop(p, box);
      paintProfile(p, box);
    }
    p.restore();
    // The border is drawn after restore so it is not clipped. It is inset by half its width so the
    // stroke stays inside the widget, with the radius shrunk to match: an active 1.8 border is
    // inset 0.9 at radius 15.1.
    const bool active = o.active && !o.isAdd;
    const double border = active ? 1.8 : 1.0;
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                        AuthProfileTile::kRadius - border / 2, AuthProfileTile::kRadius - border / 2);
    p.setPen(QPen(active ? authTeal() : withOpacity(Qt::white, o.isAdd ? 0.14 : 0.10), border));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
  }

 private:
  void paintProfileBackdrop(QPainter& p, const QRectF& box) {
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(kSlate));
    fill.setColorAt(1, QColor::fromRgba(kDeepTeal));
    p.fillRect(box, fill);
    // A soft teal light rising from the lower right, and a faint sheen across the top.
    QRadialGradient light(box.bottomRight() + QPointF(-box.width() * 0.1, 0), box.width() * 0.8);
    light.setColorAt(0, withOpacity(authTeal(), 0.22));
    light.setColorAt(1, withOpacity(authTeal(), 0));
    p.fillRect(box, light);
    QLinearGradient sheen(box.topLeft(), box.bottomLeft());
    sheen.setColorAt(0, withOpacity(Qt::white, 0.06));
    sheen.setColorAt(0.5, withOpacity(Qt::white, 0));
    p.fillRect(box, sheen);
  }

  void paintProfile(QPainter& p, const QRectF& box) {
    const auto& o = owner_->options();
    // The check badge is shown only for an active profile that is not busy; while busy the spinner
    // takes the same spot.
    if (!o.busy && o.active) {
      const QRectF badge(kPadding, kPadding, kBadgeSize, kBadgeSize);
      p.setPen(Qt::NoPen);
      p.setBrush(authTeal());
      p.drawEllipse(badge);
      const int icon = 16;
      p.drawPixmap(badge.center() - QPointF(icon / 2.0, icon / 2.0),
                   paintAuthIcon(AuthIcon::check, icon, authInk(), devicePixelRatioF()));
    }
    const TextStyle title = authHeading(13);
    const TextStyle subtitle = authBody(11, o.active ? authTeal() : authMuted());
    const bool hasSubtitle = o.subtitle.has_value() && !o.subtitle->isEmpty();
    // The avatar square sits at the bottom-left, padded 12 from both edges.
    const double avatarTop = box.bottom() - kPadding - kAvatarSize;
    const QRectF avatar(kPadding, avatarTop, kAvatarSize, kAvatarSize);
    QPainterPath square;
    square.addRoundedRect(avatar, 9, 9);
    p.fillPath(square, withOpacity(authTeal(), 0.16));
    p.setPen(QPen(withOpacity(authTeal(), 0.35), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(square);
    drawLine(p, avatar, AuthProfileTile::initialOf(o.title), authHeading(15, authTeal()),
             Qt::AlignHCenter);

    const double textLeft = avatar.right() + 10;
    // The text column runs from 10 past the avatar to 2 beyond the right padding, and reaches 4
    // above and below the avatar.
    const QRectF column(textLeft, avatarTop - 4, box.width() - textLeft - kPadding + 2,
                        kAvatarSize + 8);
    const double titleHeight = lineHeight(title);
    const double subtitleHeight = hasSubtitle ? lineHeight(subtitle) : 0;
    // Title and subtitle are centred as a pair on the column's middle; without a subtitle its
    // height is 0 and the title alone is centred.
    const double top = column.center().y() - (titleHeight + subtitleHeight) / 2;
    const Qt::Alignment start = Qt::AlignLeading;
    drawLine(p, QRectF(column.left(), top, column.width(), titleHeight), o.title, title, start);
    if (hasSubtitle) {
      drawLine(p, QRectF(column.left(), top + titleHeight, column.width(), subtitleHeight),
               *o.subtitle, subtitle, start);
    }
  }

  void paintAdd(QPainter& p, const QRectF& box) {
    const auto& o = owner_->options();
    const TextStyle title = authHeading(14);
    const TextStyle caption = authBody(11, authMuted());
    const bool hasCaption = o.caption.has_value() && !o.caption->isEmpty();
    const double titleHeight = lineHeight(title);
    const double captionHeight = hasCaption ? lineHeight(caption) : 0;
    const double content = kAddSquare + 10 + titleHeight + captionHeight;
    // Scaled down to fit when the text is large.
    const double room = box.height() - 2 * kPadding;
    // If, say, content is 40 + 10 + 20 + 15 = 85 and the body is 100 high, room is 76 and scale is
    // 76 / 85 ≈ 0.89; content that fits is drawn at full size.
    const double scale = content > room ? room / content : 1.0;
    p.save();
    p.translate(box.center());
    p.scale(scale, scale);
    // After these three steps the content's local box (0..width, 0..content) is scaled about the
    // body's centre, so the square and text are drawn in unscaled coordinates.
    p.translate(-box.width() / 2, -content / 2);
    const QRectF square((box.width() - kAddSquare) / 2, 0, kAddSquare, kAddSquare);
    QPainterPath path;
    path.addRoundedRect(square, 12, 12);
    p.fillPath(path, withOpacity(authTeal(), 0.14));
    p.setPen(QPen(withOpacity(authTeal(), 0.32), 1));
    p.drawPath(path);
    const int icon = 22;
    p.drawPixmap(square.center() - QPointF(icon / 2.0, icon / 2.0),
                 paintAuthIcon(AuthIcon::plus, icon, authTeal(), devicePixelRatioF() * scale));
    const double textWidth = box.width() - 2 * kPadding;
    const QRectF titleBox(kPadding, kAddSquare + 10, textWidth, titleHeight);
    drawLine(p, titleBox, o.title, title, Qt::AlignHCenter);
    if (hasCaption) {
      drawLine(p, QRectF(kPadding, titleBox.bottom(), textWidth, captionHeight), *o.caption,
               caption, Qt::AlignHCenter);
    }
    p.restore();
  }

  AuthProfileTile* owner_;
  BusySpinner* spinner_;
};

namespace {

// The round close button on the card's corner.
class RemoveBody : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-wide outline inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(Qt::white, 0.2), 1));
    p.setBrush(withOpacity(QColor::fromRgba(0xFF05080C), 0.62));
    p.drawEllipse(disc);
    const int icon = 18;
    p.drawPixmap(disc.center() - QPointF(icon / 2.0, icon / 2.0),
                 paintAuthIcon(AuthIcon::close, icon, Qt::white, devicePixelRatioF()));
  }
};

}  // namespace

AuthProfileTile::AuthProfileTile(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  cardFocus_ = new FocusNode(QLatin1String(kFocusMarkProfileCard), this);
  removeFocus_ = new FocusNode(QLatin1String(kFocusMarkProfileRemove), this);

  // The group parents both focusable tiles; its policy steers the arrow keys between the card and
  // the button.
  group_ = new FocusTraversalGroup(std::make_unique<ProfileCardFocusPolicy>(), nullptr, this);
  auto* body = new ProfileCardBody(this);
  body_ = body;
  FocusableTile::Options cardOptions;
  cardOptions.focusNode = cardFocus_;
  // Radius plus ring width keeps the focus ring's corners concentric with the card's 16 radius.
  cardOptions.borderRadius = CornerRadii::all(kRadius + kCardRing);
  cardOptions.scaleOnFocus = true;
  cardOptions.focusBorderWidth = kCardRing;
  card_ = new FocusableTile(body_, std::move(cardOptions), group_);
  card_->setObjectName(QStringLiteral("authProfileCard"));
  // The tile watches the card's mouse events for the long press, without taking them from the
  // card.
  card_->installEventFilter(this);

  removeBody_ = new RemoveBody;
  FocusableTile::Options removeOptions;
  removeOptions.focusNode = removeFocus_;
  removeOptions.borderRadius = CornerRadii::all(kRemoveSize / 2.0);
  removeOptions.scaleOnFocus = false;
  removeOptions.focusBorderWidth = kRemoveRing;
  remove_ = new FocusableTile(removeBody_, std::move(removeOptions), group_);
  remove_->setObjectName(QStringLiteral("authProfileRemove"));

  pointerHold_.setParent(this);
  pointerHold_.setObjectName(QStringLiteral("profilePointerHold"));
  pointerHold_.setSingleShot(true);
  // The hold delay follows the platform's press-and-hold interval.
  pointerHold_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&pointerHold_, &QTimer::timeout, this, &AuthProfileTile::onPointerHold);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // apply() runs last because it reads card_, remove_ and body_.
  apply();
}

AuthProfileTile::~AuthProfileTile() = default;

void AuthProfileTile::setOptions(Options options) {
  options_ = std::move(options);
  apply();
}

QString AuthProfileTile::removeTooltip() const {
  return options_.removeLabel.value_or(QStringLiteral("Kaldır"));
}

QString AuthProfileTile::initialOf(const QString& title) {
  if (title.isEmpty()) return QStringLiteral("?");
  // One character: a surrogate pair stays whole.
  const int length = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
  return title.left(length).toUpper();
}

QSize AuthProfileTile::sizeHint() const {
  // 158 + 2 × 10 by 128 + 2 × 10, i.e. 178 × 148.
  return QSize(kCellWidth + 2 * kOverflow, kCellHeight + 2 * kOverflow);
}

QRect AuthProfileTile::cardRect() const {
  return rect().adjusted(kOverflow, kOverflow, -kOverflow, -kOverflow);
}

void AuthProfileTile::apply() {
  FocusableTile::Options cardOptions = card_->options();
  // While disabled the actions are emptied, so neither the card nor the button does anything when
  // tapped.
  cardOptions.onTap = options_.enabled ? options_.onTap : std::function<void()>();
  card_->setOptions(std::move(cardOptions));
  card_->setAccessibleName(options_.title);

  FocusableTile::Options removeOptions = remove_->options();
  removeOptions.onTap = options_.enabled ? options_.onRemove : std::function<void()>();
  remove_->setOptions(std::move(removeOptions));
  remove_->setToolTip(removeTooltip());
  remove_->setAccessibleName(removeTooltip());
  remove_->setVisible(isRemovable());
  // A hold already under way is stopped, so disabling during a press cannot remove.
  if (!options_.enabled) pointerHold_.stop();

  // body_ is always the ProfileCardBody made in the constructor, so the cast holds.
  static_cast<ProfileCardBody*>(body_)->sync();
  // The glow is dropped so paintEvent rebuilds it from the new state.
  glow_ = QImage();
  update();
}

void AuthProfileTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The group covers the whole tile, overflow included.
  group_->setGeometry(rect());
  // The card's ring sits on the cell's edge; its zoom has the overflow to grow into.
  card_->setGeometry(cardRect());
  // The button's disc sits 2 in from the card's drawn corner; its ring lies around the disc.
  const int ring = int(std::ceil(kCardRing));
  const int removeRing = int(std::ceil(kRemoveRing));
  const QRect body = cardRect().adjusted(ring, ring, -ring, -ring);
  // For a 178 × 148 tile: cardRect is (10, 10, 158, 128), ring = 3, body spans x 13..164 from y
  // 13, so the disc is at (164 + 1 − 2 − 40, 13 + 2) = (123, 15), 40 square; the button then gets
  // (121, 13, 44, 44).
  const QRect disc(body.right() + 1 - kRemoveInset - kRemoveSize, body.top() + kRemoveInset,
                   kRemoveSize, kRemoveSize);
  remove_->setGeometry(disc.adjusted(-removeRing, -removeRing, removeRing, removeRing));
  // Raising keeps the button stacked above the card, which it overlaps.
  remove_->raise();
  // The glow's size depends on the card's size, so it is re-rendered at the next paint.
  glow_ = QImage();
}

void AuthProfileTile::paintEvent(QPaintEvent*) {
  // Only an active profile card glows; the add card and inactive cards draw nothing here.
  if (!options_.active || options_.isAdd) return;
  // The active card's faint teal glow, behind the card.
  const double dpr = devicePixelRatioF();
  const double ring = kCardRing;
  const QRectF card = QRectF(cardRect()).adjusted(ring, ring, -ring, -ring);
  // The shadow image is cached and rebuilt only after a reset or a change of pixel ratio.
  // renderBoxShadow also writes the offset glowAt_, which is added to the card's corner when
  // drawing.
  if (glow_.isNull() || glowDpr_ != dpr) {
    const BoxShadow shadow{withOpacity(authTeal(), 0.30), QPointF(0, 2), 16, 0};
    glow_ = renderBoxShadow(card.size(), kRadius, shadow, dpr, &glowAt_);
    glowDpr_ = dpr;
  }
  QPainter p(this);
  p.drawImage(card.topLeft() + glowAt_, glow_);
}

bool AuthProfileTile::eventFilter(QObject* watched, QEvent* event) {
  // Events of any other object, and all card events except one release, go on unchanged.
  if (watched != card_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      pressed_ = true;
      heldFired_ = false;
      pressPos_ = mouse->position().toPoint();
      // The hold timer runs only when a removal could happen.
      if (options_.enabled && isRemovable()) pointerHold_.start();
      break;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Moving more than the platform's drag distance ends the press, so a drag never counts as a
      // long press.
      if (pressed_ && (mouse->position().toPoint() - pressPos_).manhattanLength() >
                          QApplication::startDragDistance()) {
        pressed_ = false;
        pointerHold_.stop();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      pressed_ = false;
      pointerHold_.stop();
      // A press that became a long press is not also a tap.
      if (heldFired_) {
        heldFired_ = false;
        // Returning true keeps this release from the card, so its tap action does not run.
        return true;
      }
      break;
    }
    case QEvent::Hide:
      // A hidden card cannot fire a hold later.
      pressed_ = false;
      pointerHold_.stop();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void AuthProfileTile::onPointerHold() {
  // State is checked again because the options or visibility may have changed while the timer ran.
  if (!pressed_ || !card_->isVisible() || !options_.enabled || !isRemovable()) return;
  heldFired_ = true;
  const auto remove = options_.onRemove;  // the action may replace the options or the tile
  remove();
}

}  // namespace orvane
