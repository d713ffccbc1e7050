/*
 * Paints the kit's small widgets: a one-line label, a pill, an icon box and text clamped to a few
 * lines. Each holds its own text, font and colours and draws them in `paintEvent`. Text setters
 * call `updateGeometry`, so layouts ask for `sizeHint` again, and then `update`; colour setters
 * only repaint. `kitFont` gives all of them their family and the app's text scale, and
 * `runWhileShown` ties an animation to its widget's visibility through an event filter.
 */
#include "ui/kit_parts.h"

#include <QAbstractAnimation>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "ui/elided_text.h"
#include "ui/theme/app_theme.h"

namespace orvane {

QFont kitFont(double size, int weight, double letterSpacing, bool heading) {
  // The heading flag alone picks the family; size, weight and spacing pass through unchanged.
  return makeAppFont(heading ? kSoraFamily : kManropeFamily, size, weight, letterSpacing,
                     appTextScale());
}

QFont kitFont(const KitType& type, double letterSpacing) {
  return kitFont(type.size, type.weight, letterSpacing, type.heading);
}

KitLabel::KitLabel(const QString& text, const QFont& font, const QColor& color,
                   Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), alignment_(alignment) {
  // Clicks pass through the label to the widget under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KitLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void KitLabel::setColor(const QColor& color) {
  color_ = color;
  update();
}

QSize KitLabel::sizeHint() const {
  const QFontMetricsF m(font_);
  return QSize(int(std::ceil(m.horizontalAdvance(text_))) + 2, int(std::ceil(m.height())));
}

QSize KitLabel::minimumSizeHint() const {
  const QFontMetricsF m(font_);
  // The minimum width is about three average characters, or the whole text when that is shorter,
  // so a layout can shrink the label and let it elide.
  return QSize(std::min(sizeHint().width(), int(m.averageCharWidth() * 3)),
               int(std::ceil(m.height())));
}

void KitLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.setPen(color_);
  const QFontMetricsF m(font_);
  painter.drawText(rect(), int(alignment_), elidedText(m, text_, width()));
}

KitPill::KitPill(const QString& label, PillLook look, QWidget* parent)
    : QWidget(parent), label_(label), look_(std::move(look)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitPill::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  updateGeometry();
  update();
}

QSize KitPill::sizeHint() const {
  const QFontMetricsF m(look_.font);
  double w = m.horizontalAdvance(label_) + 2 * look_.paddingH;
  if (look_.icon) w += look_.iconSize + 8;
  // The upper bound is raised to at least `minWidth`, because `std::clamp` needs low <= high. With
  // minWidth 120 and maxWidth 80, every width becomes 120.
  w = std::clamp(w, look_.minWidth, std::max(look_.minWidth, look_.maxWidth));
  return QSize(int(std::ceil(w)) + 2, int(look_.height));
}

void KitPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-wide border on pixel centres, so it stays sharp.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The radius is capped at half the height, which gives a full capsule. With the default height
  // 44, the inset rect is 43 high, so the radius is 21.5.
  const double radius = std::min(look_.radius, r.height() / 2);
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  if (look_.paintFill) {
    painter.save();
    // The clip keeps a custom fill inside the rounded shape; restore removes it before the border
    // is drawn.
    painter.setClipPath(path);
    look_.paintFill(painter, r);
    painter.restore();
  } else {
    painter.fillPath(path, look_.fill);
  }
  if (look_.border.isValid()) {
    painter.setPen(QPen(look_.border, 1));
    painter.drawPath(path);
  }
  const QFontMetricsF m(look_.font);
  const double iconPart = look_.icon ? look_.iconSize + 8 : 0;
  // The space left for text is the inset width with its 1 pixel added back, less padding and icon.
  // A widget 200 wide with paddingH 22 and an 18 icon gives 199 + 2 - 44 - 26 = 131.
  const double room = std::max(0.0, r.width() + 2 - 2 * look_.paddingH - iconPart);
  const QString text = elidedText(m, label_, room);
  const double contentW = iconPart + m.horizontalAdvance(text);
  // Icon and text are centred together as one block.
  double x = r.center().x() - contentW / 2;
  if (look_.icon) {
    paintKitIcon(painter, *look_.icon, QRectF(x, r.center().y() - look_.iconSize / 2,
                                              look_.iconSize, look_.iconSize),
                 look_.iconSize, look_.text);
    x += iconPart;
  }
  painter.setFont(look_.font);
  painter.setPen(look_.text);
  // The baseline sits half of (ascent - descent) below the centre, which centres the glyphs
  // vertically.
  painter.drawText(QPointF(x, r.center().y() + (m.ascent() - m.descent()) / 2), text);
}

KitIconDisc::KitIconDisc(KitIcon icon, double size, double radius, double iconSize,
                         QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      size_(size),
      radius_(radius),
      iconSize_(iconSize),
      fill_(QColor::fromRgba(kThemeSurfaceHighest)),
      border_(QColor::fromRgba(kThemeOutline)),
      iconColor_(QColor::fromRgba(kThemeTextLight)) {
  setFixedSize(int(size), int(size));
}

void KitIconDisc::setIcon(KitIcon icon) {
  icon_ = icon;
  update();
}

void KitIconDisc::setColors(const QColor& fill, const QColor& border, const QColor& icon) {
  fill_ = fill;
  border_ = border;
  iconColor_ = icon;
  update();
}

QSize KitIconDisc::sizeHint() const { return QSize(int(size_), int(size_)); }

void KitIconDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(radius_, r.height() / 2);
  // An invalid border colour draws no outline.
  painter.setPen(border_.isValid() ? QPen(border_, 1) : Qt::NoPen);
  painter.setBrush(fill_);
  painter.drawRoundedRect(r, radius, radius);
  paintKitIcon(painter, icon_, r, iconSize_, iconColor_);
}

// ---- Clamped text

KitClampedText::KitClampedText(const QString& text, const QFont& font, const QColor& color,
                               int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), maxLines_(maxLines) {
  setFont(font);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QStringList KitClampedText::clampLines(const QString& text, const QFont& font, int width,
                                       int maxLines) {
  QStringList lines;
  // Empty text, no width or no lines allowed all give no lines at all.
  if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const int start = line.textStart();
    // Lines are laid out one at a time, so the text after `start` becomes the final line only once
    // the limit is reached.
    if (lines.size() == maxLines - 1) {
      // The last line allowed takes the rest of the text, cut to fit; each line is drawn in the
      // text's own direction, which keeps the ellipsis where it was cut.
      lines << metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
      break;
    }
    // Each earlier line is the layout's own break, trimmed of the spaces at its ends.
    lines << text.mid(start, line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

void KitClampedText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

int KitClampedText::heightForWidth(int width) const {
  const qsizetype lines = clampLines(text_, font(), width, maxLines_).size();
  // Height is lines × line spacing, at least one line even for empty text. Three lines at spacing
  // 20 give 60.
  return int(std::max<qsizetype>(lines, 1)) * QFontMetrics(font()).lineSpacing();
}

QSize KitClampedText::sizeHint() const {
  const QFontMetrics metrics(font());
  // The preferred size is the whole text on a single line.
  return {metrics.horizontalAdvance(text_), metrics.lineSpacing()};
}

QSize KitClampedText::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.averageCharWidth() * 8, metrics.lineSpacing()};
}

void KitClampedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(color_);
  const QFontMetrics metrics(font());
  double y = 0;
  for (const QString& line : lines()) {
    // The direction comes from the whole text, so every line starts on the same side.
    drawLineAtStart(painter, QRectF(0, y, width(), metrics.lineSpacing()), line,
                    text_.isRightToLeft());
    y += metrics.lineSpacing();
  }
}

void drawLineAtStart(QPainter& painter, const QRectF& box, const QString& line, bool rightToLeft) {
  painter.save();
  painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // AlignAbsolute makes Right mean the right edge whatever the painter's layout direction is.
  painter.drawText(box,
                   (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop |
                       Qt::TextSingleLine,
                   line);
  painter.restore();
}

namespace {

// A child of the widget, so it goes with it; it watches the widget's show and hide events.
class ShownOnly : public QObject {
 public:
  // As a child of the widget, the filter is deleted along with it.
  ShownOnly(QWidget* widget, QAbstractAnimation* animation)
      : QObject(widget), animation_(animation) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) resume();
    if (event->type() == QEvent::Hide && animation_->state() == QAbstractAnimation::Running)
      animation_->pause();
    // Returning false lets the widget still receive its show and hide events.
    return false;
  }
  void resume() {
    // A paused animation resumes, a stopped one starts, and a running one is left alone.
    if (animation_->state() == QAbstractAnimation::Paused) animation_->resume();
    else if (animation_->state() == QAbstractAnimation::Stopped) animation_->start();
  }

 private:
  QAbstractAnimation* animation_;
};

}  // namespace

void runWhileShown(QWidget* widget, QAbstractAnimation* animation) {
  auto* watch = new ShownOnly(widget, animation);
  // A widget that is already visible gets no Show event for now, so the animation is started here.
  // A hidden one starts at its first show.
  if (widget->isVisible()) watch->resume();
}

}  // namespace orvane
