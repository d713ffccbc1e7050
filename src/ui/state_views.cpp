/*
 * Builds three placeholder states for a content area. LoadingView runs one looping 0..1 animation
 * whose value drives every moving part it paints: a glowing ring round the logo, the wordmark,
 * optional title and hint lines, then either three shimmer bars or a dimmed skeleton grid under
 * the badge. badgeHeight must add up the same steps paintBadge walks, or the badge is centred
 * wrongly. EmptyView and ErrorView are fixed layouts built in their constructors on a shared
 * centred message column, to which they add a pill button in a focusable tile (optional for
 * EmptyView) and, for ErrorView, an optional detail line.
 */
#include "ui/state_views.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "core/utils/text_rules.h"
#include "ui/app_logo.h"
#include "ui/app_wordmark.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Badge geometry in logical pixels: the mark's box, the ring inside it and the logo inside the
// ring; the bar constants size the simple variant's three bars.
constexpr double kMark = 112;
constexpr double kRing = 104;
constexpr double kLogo = 76;
constexpr double kWordmarkSize = 22;
constexpr double kBarsWidth = 260;
constexpr double kBarHeight = 12;
constexpr double kBarGap = 10;

QFont titleFont() { return kitFont(type::subtitleBold); }
QFont hintFont() { return kitFont(type::labelMedium); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// The centred column the empty and error views share: a stretch, the icon, the message; the
// caller adds its action and the closing stretch.
QVBoxLayout* messageColumn(QWidget* view, KitIcon icon, QRgb iconColor, const QString& message,
                           const QString& messageName, int fontSize, const QString& iconName = {}) {
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  // Paired with the stretch the caller adds last, this stretch centres the column's content
  // vertically.
  column->addStretch(1);
  auto* iconView = new KitIconDisc(icon, 48, 0, 48, view);
  if (!iconName.isEmpty()) iconView->setObjectName(iconName);
  iconView->setColors(Qt::transparent, QColor(), QColor::fromRgba(iconColor));
  column->addWidget(iconView, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  auto* text = new QLabel(message, view);
  text->setObjectName(messageName);
  text->setFont(kitFont(fontSize, 600));
  text->setAlignment(Qt::AlignHCenter);
  // Word wrap lets a long message break over several lines instead of widening the column.
  text->setWordWrap(true);
  QPalette pal = text->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextLight));
  text->setPalette(pal);
  column->addWidget(text);
  return column;
}

}  // namespace

// ---- LoadingView

LoadingView::LoadingView(const QString& title, std::optional<QString> hint,
                         LoadingVariant variant, QWidget* parent)
    : QWidget(parent), title_(title), hint_(std::move(hint)), variant_(variant) {
  setFocusPolicy(Qt::NoFocus);
  ctrl_ = new QVariantAnimation(this);
  ctrl_->setStartValue(0.0);
  ctrl_->setEndValue(1.0);
  // One cycle lasts kCycleMs; a loop count of -1 repeats it until the animation is stopped.
  ctrl_->setDuration(kCycleMs);
  ctrl_->setLoopCount(-1);
  // Every frame goes through setValue, which stores the value and schedules a repaint.
  connect(ctrl_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { setValue(v.toDouble()); });
  runWhileShown(this, ctrl_);
}

void LoadingView::setTexts(const QString& title, std::optional<QString> hint) {
  title_ = title;
  hint_ = std::move(hint);
  // Only a repaint is requested; the animation's value is untouched, so the cycle carries on where
  // it was.
  update();
}

// Trimming means a title of only spaces gives no title line.
QString LoadingView::shownTitle() const { return trimText(title_); }
QString LoadingView::shownHint() const { return hint_.value_or(QString()); }

void LoadingView::setValue(double v) {
  value_ = v;
  update();
}

// A triangle wave: v=0 gives 0.55, v=0.25 gives 0.55+0.45*0.5 = 0.775, v=0.5 gives 1.0, and it
// falls back to 0.55 at v=1.
double LoadingView::pulse(double v) { return 0.55 + 0.45 * (1 - 2 * std::abs(v - 0.5)); }

double LoadingView::phase(double v, int index, double step) {
  // fmod keeps the sign of its first argument, so a negative sum is wrapped into 0..1 on the next
  // line; v=0.9, index 2, step 0.18 gives 1.26, which becomes 0.26.
  const double p = std::fmod(v + index * step, 1.0);
  return p < 0 ? p + 1 : p;
}

// Width is fixed at 420; the height leaves 40 pixels around the badge.
QSize LoadingView::sizeHint() const { return QSize(420, int(badgeHeight()) + 40); }

void LoadingView::changeEvent(QEvent* event) {
  // Dropping the cached glow makes paintBadge render it again on the next paint.
  if (event->type() == QEvent::PaletteChange) glow_ = QImage();
  QWidget::changeEvent(event);
}

double LoadingView::badgeHeight() const {
  // Each addition mirrors an advance of y in paintBadge: the mark, 14 above the wordmark, 10 plus
  // the title line, 6 plus the hint line, and for simple 22 plus three 12-pixel bars and two
  // 10-pixel gaps (78 in all).
  double h = kMark + 14 + AppWordmark::lineHeight(kWordmarkSize);
  if (!shownTitle().isEmpty()) h += 10 + lineHeight(titleFont());
  if (!shownHint().isEmpty()) h += 6 + lineHeight(hintFont());
  if (variant_ == LoadingVariant::simple) h += 22 + 3 * kBarHeight + 2 * kBarGap;
  return h;
}

void LoadingView::paintBadge(QPainter& painter, const QPointF& top, const QColor& accent) {
  const QPointF centre(top.x(), top.y() + kMark / 2);
  // The glow is rendered once at full strength and drawn with the pulse as its opacity.
  const double dpr = devicePixelRatioF();
  // The glow depends only on the device pixel ratio and the accent, so it is rebuilt only when
  // either changes or after changeEvent clears it.
  if (glow_.isNull() || glowDpr_ != dpr || glowAccent_ != accent) {
    BoxShadow shadow{withOpacity(accent, 0.32), {0, 0}, 40, 6};
    // A kRing square with corner radius kRing/2 is a circle; glowOffset_ receives where the
    // image's top-left sits relative to the ring's top-left.
    glow_ = renderBoxShadow(QSizeF(kRing, kRing), kRing / 2, shadow, dpr, &glowOffset_);
    glowDpr_ = dpr;
    glowAccent_ = accent;
  }
  const QPointF ringTopLeft = centre - QPointF(kRing / 2, kRing / 2);
  painter.save();
  painter.setOpacity(pulse(value_));
  painter.drawImage(ringTopLeft + glowOffset_, glow_);
  painter.restore();
  // A background-coloured disc covers the glow under the ring, so the glow shows only outside it.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kThemeBackground));
  painter.drawEllipse(centre, kRing / 2, kRing / 2);

  const QRectF ring(ringTopLeft + QPointF(1.5, 1.5), QSizeF(kRing - 3, kRing - 3));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withOpacity(accent, 0.12), 3));
  painter.drawEllipse(ring);
  // An indeterminate arc: two turns a cycle, its length breathing with the cycle.
  const double start = -value_ * 720.0;
  // Sweep is 70 degrees at v=0 and v=1 and 210 at v=0.5; the start turns through -720 degrees, two
  // clockwise turns, per cycle.
  const double sweep = 70 + 140 * (1 - std::abs(value_ * 2 - 1));
  QPen arc(accent, 3);
  arc.setCapStyle(Qt::RoundCap);
  painter.setPen(arc);
  // drawArc takes sixteenths of a degree; the negative span extends clockwise from the start.
  painter.drawArc(ring, int(start * 16), int(-sweep * 16));

  const QPixmap logo = AppLogo::roundedIcon(kLogo, dpr);
  painter.drawPixmap(QPointF(centre.x() - kLogo / 2, centre.y() - kLogo / 2), logo);

  double y = top.y() + kMark + 14;
  const double wordH = AppWordmark::lineHeight(kWordmarkSize);
  // A 400-wide rectangle centred on top.x() holds the wordmark, centred within it.
  AppWordmark::paint(painter, QRectF(top.x() - 200, y, 400, wordH), kWordmarkSize, accent,
                     Qt::AlignHCenter | Qt::AlignVCenter);
  y += wordH;
  const QString title = shownTitle();
  if (!title.isEmpty()) {
    y += 10;
    const QFont f = titleFont();
    painter.setFont(f);
    painter.setPen(QColor::fromRgba(kThemeTextLight));
    const double h = lineHeight(f);
    // The line spans the full width, but the text is elided 16 pixels short of each side.
    painter.drawText(QRectF(0, y, width(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(f), title, width() - 32));
    y += h;
  }
  const QString hint = shownHint();
  if (!hint.isEmpty()) {
    y += 6;
    const QFont f = hintFont();
    painter.setFont(f);
    painter.setPen(QColor::fromRgba(kThemeTextFaint));
    const double h = lineHeight(f);
    painter.drawText(QRectF(0, y, width(), h), Qt::AlignHCenter | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(f), hint, width() - 32));
    y += h;
  }
  if (variant_ == LoadingVariant::simple) {
    y += 22;
    const double left = top.x() - kBarsWidth / 2;
    for (int i = 0; i < 3; ++i) {
      // The first bar is full width, the other two 72% of it (about 187 pixels), all left-aligned.
      const double w = i == 0 ? kBarsWidth : kBarsWidth * 0.72;
      painter.setPen(Qt::NoPen);
      // Each bar's phase leads the one above it by 0.18, so the shimmer ripples down; barOpacity
      // maps phase 0..1 to 0.08..0.26.
      painter.setBrush(withOpacity(accent, barOpacity(phase(value_, i, 0.18))));
      painter.drawRoundedRect(QRectF(left, y, w, kBarHeight), kBarHeight / 2, kBarHeight / 2);
      y += kBarHeight + kBarGap;
    }
  }
}

void LoadingView::paintSkeleton(QPainter& painter, const QColor& accent) {
  const double pad = 32;
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(accent, blockOpacity(phase(value_, 0, 0))));
  // Clamped so a widget narrower than the padding gives zero-width blocks rather than negative
  // ones.
  const double inner = std::max(0.0, width() - 2 * pad);
  painter.drawRoundedRect(QRectF(pad, 24, inner * 0.42, 22), 8, 8);
  const double gap = 16;
  const double cellW = (inner - 2 * gap) / 3;
  // Poster cells have a width-to-height ratio of 0.68; for a 420-wide widget inner is 356, cellW
  // (356-32)/3 = 108 and cellH about 159.
  const double cellH = cellW / 0.68;
  const double top = 24 + 22 + 24;
  for (int i = 0; i < 9; ++i) {
    const QRectF cell(pad + (i % 3) * (cellW + gap), top + (i / 3) * (cellH + gap), cellW, cellH);
    // Cells are visited row by row, so once one starts below the widget all the rest do too.
    if (cell.top() > height()) break;
    painter.setBrush(withOpacity(accent, blockOpacity(phase(value_, i, 0.07))));
    painter.drawRoundedRect(cell, 16, 16);
  }
  // The whole skeleton is washed with 42% background so the badge painted over it stands out.
  painter.fillRect(rect(), withOpacity(QColor::fromRgba(kThemeBackground), 0.42));
}

void LoadingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = paletteAccent(palette());
  // The skeleton is painted first so the badge ends up on top.
  if (variant_ == LoadingVariant::catalog) paintSkeleton(painter, accent);
  // Clamped at 0 so a widget shorter than the badge keeps its top visible and clips the bottom.
  const double top = std::max(0.0, (height() - badgeHeight()) / 2);
  paintBadge(painter, QPointF(width() / 2.0, top), accent);
}

// ---- EmptyView

EmptyView::EmptyView(const QString& message, std::optional<KitIcon> icon,
                     std::optional<QString> actionLabel, std::function<void()> onAction,
                     QWidget* parent)
    : QWidget(parent), icon_(icon.value_or(KitIcon::inbox)) {
  QVBoxLayout* column = messageColumn(this, icon_, kThemeTextFaint, message,
                                      QStringLiteral("emptyMessage"), 16,
                                      QStringLiteral("emptyIcon"));
  // The button needs both a label and a callable; with either missing, action_ stays null.
  if (actionLabel && onAction) {
    column->addSpacing(20);
    PillLook look;
    // Colours are read from the palette once, at construction.
    look.fill = blendColor(QColor::fromRgba(kThemeSurface), paletteAccent(palette()), 0.22);
    look.border = withOpacity(paletteAccent(palette()), 0.45);
    look.text = QColor::fromRgba(kThemeTextLight);
    look.font = kitFont(type::bodyBold);
    look.height = 46;
    look.radius = 24;
    auto* pill = new KitPill(*actionLabel, look);
    FocusableTile::Options options;
    options.onTap = std::move(onAction);
    options.borderRadius = CornerRadii::all(24);
    options.scaleOnFocus = true;
    options.focusBorderWidth = 3;
    options.padding = QMargins(3, 3, 3, 3);
    action_ = new FocusableTile(pill, std::move(options), this);
    action_->setObjectName(QStringLiteral("emptyAction"));
    column->addWidget(action_, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

// ---- ErrorView

ErrorView::ErrorView(const QString& message, std::function<void()> onRetry,
                     const QString& retryLabel, QWidget* parent)
    : ErrorView(ErrorText{message, {}}, std::move(onRetry), retryLabel, parent) {}

// The headline goes into the shared column; a non-empty detail is added below it as a smaller,
// fainter line.
ErrorView::ErrorView(const ErrorText& text, std::function<void()> onRetry,
                     const QString& retryLabel, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = messageColumn(this, KitIcon::error, kThemeError, text.headline,
                                      QStringLiteral("errorMessage"), 15);
  if (!text.detail.isEmpty()) {
    column->addSpacing(6);
    auto* detail = new QLabel(text.detail, this);
    detail->setObjectName(QStringLiteral("errorDetail"));
    detail->setFont(kitFont(type::captionMedium));
    detail->setAlignment(Qt::AlignHCenter);
    detail->setWordWrap(true);
    // Plain text format shows the detail literally, so markup characters in it are not
    // interpreted.
    detail->setTextFormat(Qt::PlainText);
    QPalette pal = detail->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextFaint));
    detail->setPalette(pal);
    column->addWidget(detail);
  }
  column->addSpacing(20);
  PillLook look;
  look.fill = paletteAccent(palette());
  look.text = QColor::fromRgba(kThemeBackground);
  look.font = kitFont(type::bodyHeavy);
  look.height = 44;
  look.radius = 12;
  look.minWidth = 120;
  // The retry button is always added, unlike EmptyView's optional action.
  auto* pill = new KitPill(retryLabel, look);
  FocusableTile::Options options;
  options.onTap = std::move(onRetry);
  options.borderRadius = CornerRadii::all(15);
  options.padding = QMargins(3, 3, 3, 3);
  retry_ = new FocusableTile(pill, std::move(options), this);
  retry_->setObjectName(QStringLiteral("errorRetry"));
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace orvane
