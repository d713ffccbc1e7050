/*
 * Paints channel rows and channel tiles for the catalogue view and tells it where their buttons
 * are. Each paint or hit query first asks the per-row marks function for the row's ChannelMarks
 * (default marks when there is none). The row delegate draws a box, or an accent tint for the
 * playing channel, a logo well, round heart and remove buttons at the right, and a vertically
 * centred text column that drops lines when the row is too low. The tile delegate draws a card, a
 * logo well, a right column with status, lock, heart and remove marks, and the text between them.
 * hitAreas reuses the rectangle helpers that paint uses, so taps and key stops land on the drawn
 * buttons.
 */
#include "ui/catalog_view/channel_row_delegate.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include "models/media_item.h"
#include "ui/elided_text.h"
#include "ui/images/image_sizes.h"
#include "ui/images/network_image.h"
#include "ui/kit_icons.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Measures of a channel row for one density; the delegate picks kCompact or kNormal from its
// compact flag.
struct Sizes {
  double radius;
  double padLeft;
  double padRight;
  double marker;
  QSizeF logoBox;
  double logoSquare;
  double logoRadius;
  double name;
  double overline;
  double subtitle;
  double button;
};

// Field order: radius, padLeft, padRight, marker, logoBox, logoSquare, logoRadius, name, overline,
// subtitle, button. A normal row has 48 px buttons and 24 px left padding, a compact one 40 px and
// 10 px.
constexpr Sizes kNormal{16, 24, 16, 48, {80, 64}, 56, 16, 22, 14, 16, 48};
constexpr Sizes kCompact{12, 10, 10, 36, {52, 40}, 40, 10, 18, 12, 13, 40};

QColor rowMuted() { return QColor::fromRgba(kThemeTextFaint); }
QColor rowLight() { return QColor::fromRgba(kThemeTextLight); }

// An empty string means no logo; callers then skip the image request and draw the TV icon.
QString logoOf(const MediaItem& item) { return item.logo.value_or(QString()); }

// Paints one elided line 2 below `y` and returns where the next line starts.
double paintLine(QPainter& painter, const QFont& font, const QColor& color, double left, double y,
                 const QString& text, double room) {
  // Example: y = 40, ascent 12, height 16 gives a baseline at 54 and a next line at 58.
  const QFontMetricsF m(font);
  y += 2;
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPointF(left, y + m.ascent()), elidedText(m, text, room));
  return y + m.height();
}

double baselineFor(const QFontMetricsF& m, double centreY) {
  // Centres the ascent-to-descent glyph box on centreY: centre 30, ascent 10, descent 3 gives a
  // baseline of 33.5.
  return centreY + (m.ascent() - m.descent()) / 2;
}

// The plain row box: card fill and a 1 px border.
void drawBox(QPainter& painter, const QRectF& box, const Sizes& s) {
  QPainterPath path;
  // The half-pixel inset keeps the 1 px pen inside the box so the outline is not cut at the cell
  // edge.
  path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), s.radius, s.radius);
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);
}

void drawRoundButton(QPainter& painter, const QRectF& r, KitIcon icon, double iconSize,
                     const QColor& iconColor) {
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.setBrush(QColor::fromRgba(kThemeSunken));
  painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  paintKitIcon(painter, icon, r, iconSize, iconColor);
}

void drawLogo(QPainter& painter, const std::optional<QImage>& logo, const QRectF& square,
              double radius, double tvIcon) {
  // The logo is clipped to the rounded square and fitted 3 px inside it; save and restore keep the
  // clip from reaching later drawing.
  if (logo) {
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    paintFitted(painter, *logo, square.adjusted(3, 3, -3, -3), ImageFit::contain);
    painter.restore();
  } else {
    // With no image the square shows a muted TV icon of size tvIcon instead.
    paintKitIcon(painter, KitIcon::tv, square, tvIcon, rowMuted());
  }
}

// The round buttons at the right end of a row: the heart last, the remove button before it.
struct RowButtons {
  QRectF heart;
  std::optional<QRectF> remove;
  double left;  // where the buttons begin, less their gap
};

// Example, normal sizes, box right at 1000: the heart spans 936..984 and left becomes 926; when
// removable, remove spans 878..926 and left becomes 868. Both buttons are centred vertically.
RowButtons rowButtons(const QRectF& box, const Sizes& s, bool removable) {
  RowButtons b;
  const double right = box.right() - s.padRight;
  b.heart = QRectF(right - s.button, box.center().y() - s.button / 2, s.button, s.button);
  b.left = b.heart.left() - 10;
  if (removable) {
    b.remove = QRectF(b.left - s.button, b.heart.top(), s.button, s.button);
    b.left = b.remove->left() - 10;
  }
  return b;
}

// The tile's remove mark, before the heart in the lower line.
QRectF tileRemoveRect(const QRectF& box, bool compact) {
  // heart.right() - 19 is the heart's left edge, so the 20 px mark ends 8 px before the heart and
  // shares its vertical centre.
  const QRectF heart = ChannelTileDelegate::heartRect(box, compact);
  return QRectF(heart.right() - 19 - 28, heart.center().y() - 10, 20, 20);
}

// `heartStop`: the heart takes the keys too (right arrow from the card or the remove button).
QList<CellHitArea> buttonAreas(const QRectF& heart, const std::optional<QRectF>& remove,
                               CornerRadii removeRing, bool heartStop) {
  // The remove button always takes the keys; the heart does only when heartStop is set. The
  // heart's ring is fully round.
  QList<CellHitArea> areas;
  if (remove) areas.append({CellPart::remove, *remove, true, removeRing});
  areas.append({CellPart::favorite, heart, heartStop, CornerRadii::all(heart.height() / 2)});
  return areas;
}

}  // namespace

// Fonts are built once here with the text scale of that moment; the box painter keeps the compact
// flag by value.
ChannelRowDelegate::ChannelRowDelegate(QString liveLabel, bool compact, QString currentLabel,
                                       ChannelMarksFn marks)
    : liveLabel_(std::move(liveLabel)),
      currentLabel_(std::move(currentLabel)),
      compact_(compact),
      marks_(std::move(marks)),
      box_([compact](QPainter& painter, const QRectF& box) {
        drawBox(painter, box, compact ? kCompact : kNormal);
      }),
      nameFont_(
          makeAppFont(kSoraFamily, (compact ? kCompact : kNormal).name, 700, 0, appTextScale())),
      statusFont_(makeAppFont(kManropeFamily, 11, 800, 1.4, appTextScale())),
      overlineFont_(makeAppFont(kManropeFamily, (compact ? kCompact : kNormal).overline, 700, 0,
                                appTextScale())),
      subtitleFont_(makeAppFont(kManropeFamily, (compact ? kCompact : kNormal).subtitle, 500, 0,
                                appTextScale())) {}

// Rows use the size set's corner radius and a 3 px focus ring.
CatalogTileShape ChannelRowDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all((compact_ ? kCompact : kNormal).radius);
  shape.ringWidth = 3;
  // The dense row keeps its size while focused.
  shape.scaleOnFocus = !compact_;
  return shape;
}

void ChannelRowDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  const Sizes& s = compact_ ? kCompact : kNormal;
  // Marks are fetched on every paint, so a change shows on the next repaint of the row.
  const ChannelMarks marks = marks_ ? marks_(cell.item, cell.row) : ChannelMarks{};
  const QRectF box = cell.rect;
  const QColor accent = cell.accent;
  painter.setRenderHint(QPainter::Antialiasing);
  // The playing channel replaces the plain box: fill tinted 14% toward the accent, a 1.4 px accent
  // border (hence the 0.7 inset) and a 4 px bar 10 px left of the padding edge, s.marker tall.
  if (marks.isCurrent) {
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.7, 0.7, -0.7, -0.7), s.radius, s.radius);
    painter.fillPath(path, blendColor(QColor::fromRgba(kThemeSurfaceHighest), accent, 0.14));
    painter.setPen(QPen(withOpacity(accent, 0.55), 1.4));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(box.left() + s.padLeft - 10, box.center().y() - s.marker / 2,
                                   4, s.marker),
                            2, 2);
  } else {
    // The box painter is told only whether the cell is highlighted at all, not how far.
    box_.paint(painter, box, cell.highlight > 0);
  }

  // The logo box sits at the left padding, centred vertically; the logo square is centred inside
  // it.
  const QRectF logoBox(box.left() + s.padLeft, box.center().y() - s.logoBox.height() / 2,
                       s.logoBox.width(), s.logoBox.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(QColor::fromRgba(kThemeBackground), 0.7));
  painter.drawRoundedRect(logoBox, s.logoRadius, s.logoRadius);
  const QRectF square(logoBox.center() - QPointF(s.logoSquare / 2, s.logoSquare / 2),
                      QSizeF(s.logoSquare, s.logoSquare));
  std::optional<QImage> logo;
  if (const QString url = logoOf(cell.item); !url.isEmpty())
    logo = images_.get(url, ImageSizes::rowLogo(), cell.row);
  drawLogo(painter, logo, square, s.logoRadius, 28);

  // Buttons at the right: remove (when removable), then the heart.
  const RowButtons buttons = rowButtons(box, s, marks.removable);
  drawRoundButton(painter, buttons.heart,
                  marks.isFavorite ? KitIcon::heartFilled : KitIcon::heart, 22,
                  marks.isFavorite ? accent : rowMuted());
  if (buttons.remove) drawRoundButton(painter, *buttons.remove, KitIcon::close, 22, rowMuted());
  // The text column ends at the buttons' left edge, which already includes their 10 px gap.
  const double right = buttons.left;

  // The text column, centred as a block.
  const double left = logoBox.right() + 16;
  // Clamped at zero so a very narrow row elides to nothing instead of getting a negative width.
  const double room = std::max(0.0, right - left);
  const QFontMetricsF nm(nameFont_);
  const QFontMetricsF om(overlineFont_);
  const QFontMetricsF sm(subtitleFont_);
  bool hasOver = marks.overline && !marks.overline->isEmpty();
  bool hasSub = marks.subtitle && !marks.subtitle->isEmpty();
  bool showLock = marks.locked;
  // The lambda reads the flags each time, so every check below sees the lines already dropped.
  const auto blockHeight = [&] {
    return nm.height() + (hasOver ? om.height() + 2 : 0) + (hasSub ? sm.height() + 2 : 0) +
           (showLock ? 20 : 0);
  };
  // A low row keeps the lines that fit: the lock goes first, then the pack, then the programme.
  const double fits = box.height() - 6;
  if (blockHeight() > fits) showLock = false;
  if (blockHeight() > fits) hasOver = false;
  if (blockHeight() > fits) hasSub = false;
  // Example with line heights name 24, overline 19, subtitle 20 and lock 20 in a 56 px row (fits =
  // 50): 83 drops the lock, 63 drops the overline, and 44 keeps the subtitle.
  const double blockH = blockHeight();
  double y = box.center().y() - blockH / 2;

  const QFontMetricsF stm(statusFont_);
  // The label is the current label for the playing channel and the live label otherwise; an empty
  // label draws neither dot nor text.
  const QString status = (marks.isCurrent ? currentLabel_ : liveLabel_).toUpper();
  // Space reserved after the name: 8 gap, 8 dot and 6 gap plus the text, matching the dot at x and
  // the text at x + 14 below.
  const double statusW = status.isEmpty() ? 0 : 8 + 8 + 6 + stm.horizontalAdvance(status);
  const QString name = elidedText(nm, cell.item.name, std::max(0.0, room - statusW));
  painter.setFont(nameFont_);
  painter.setPen(marks.isCurrent ? accent : rowLight());
  const double nameBase = y + nm.ascent();
  painter.drawText(QPointF(left, nameBase), name);
  if (!status.isEmpty()) {
    // The status is drawn in the accent while playing and in the error colour otherwise.
    const QColor c = marks.isCurrent ? accent : QColor::fromRgba(kThemeError);
    const double x = left + nm.horizontalAdvance(name) + 8;
    const double mid = y + nm.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawEllipse(QRectF(x, mid - 4, 8, 8));
    painter.setFont(statusFont_);
    painter.setPen(c);
    painter.drawText(QPointF(x + 14, baselineFor(stm, mid)), status);
  }
  y += nm.height();
  if (hasOver)
    y = paintLine(painter, overlineFont_, withOpacity(accent, 0.9), left, y, *marks.overline, room);
  if (hasSub) y = paintLine(painter, subtitleFont_, rowMuted(), left, y, *marks.subtitle, room);
  // A lock that kept its line is drawn under the last text line.
  if (showLock) paintKitIcon(painter, KitIcon::lock, QRectF(left, y + 2, 16, 16), 16, rowMuted());
  // A lock that found no line of its own sits before the heart.
  if (marks.locked && !showLock)
    paintKitIcon(painter, KitIcon::lock, QRectF(right - 16, box.center().y() - 8, 16, 16), 16,
                 rowMuted());
}

// Uses the same rowButtons as paint, so each hit rectangle is the drawn button; in rows the heart
// is also a key stop.
QList<CellHitArea> ChannelRowDelegate::hitAreas(const MediaItem& item, int row,
                                                const QRectF& card) const {
  const ChannelMarks marks = marks_ ? marks_(item, row) : ChannelMarks{};
  const Sizes& s = compact_ ? kCompact : kNormal;
  const RowButtons buttons = rowButtons(card, s, marks.removable);
  return buttonAreas(buttons.heart, buttons.remove, CornerRadii::all(s.button / 2), true);
}

// ---- Channel tile

ChannelTileDelegate::ChannelTileDelegate(QString statusText, bool compact, ChannelMarksFn marks)
    : statusText_(std::move(statusText)),
      compact_(compact),
      marks_(std::move(marks)),
      nameFont_(makeAppFont(kSoraFamily, compact ? 13 : 14, 800, 0, appTextScale())),
      statusFont_(makeAppFont(kManropeFamily, 10, 800, 0.6, appTextScale())),
      overlineFont_(makeAppFont(kManropeFamily, compact ? 10 : 11, 700, 0, appTextScale())),
      subtitleFont_(makeAppFont(kManropeFamily, compact ? 11 : 12, 500, 0, appTextScale())) {}

// Tiles always zoom on focus, unlike compact rows.
CatalogTileShape ChannelTileDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all(12);
  shape.ringWidth = 3;
  shape.scaleOnFocus = true;
  return shape;
}

// A 19 px square whose right edge is the padding and whose centre is at 70% of the height.
// Example: box top 0, height 100, right 200, normal gives x 169..188 and y 60.5..79.5.
QRectF ChannelTileDelegate::heartRect(const QRectF& box, bool compact) {
  const double right = box.right() - (compact ? 10 : 12);
  const double bottomMid = box.top() + box.height() * 0.7;
  return QRectF(right - 19, bottomMid - 9.5, 19, 19);
}

void ChannelTileDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  const ChannelMarks marks = marks_ ? marks_(cell.item, cell.row) : ChannelMarks{};
  const QRectF box = cell.rect;
  const QColor accent = cell.accent;
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
  // Only the playing tile gets the soft accent glow, and it is drawn before the fill so the fill
  // covers its inner part.
  if (marks.isCurrent)
    paintBoxShadows(painter, box, 12, {BoxShadow{withOpacity(accent, 0.16), {0, 0}, 18, 0}});
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(marks.isCurrent ? QPen(accent, 1.5) : QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);

  const double well = compact_ ? 44 : 56;
  const double pad = compact_ ? 10 : 12;
  const QRectF wellRect(box.left() + pad, box.center().y() - well / 2, well, well);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kThemeSunken));
  painter.drawRoundedRect(wellRect, 12, 12);
  std::optional<QImage> logo;
  // The device pixel ratio sizes the logo request; with no paint device it falls back to 1.0.
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (const QString url = logoOf(cell.item); !url.isEmpty())
    logo = images_.get(url, ImageSizes::tileLogo(well, dpr), cell.row);
  drawLogo(painter, logo, wellRect, 12, compact_ ? 18 : 22);

  // Right-hand column: status on top, remove and heart below.
  const double right = box.right() - pad;
  const QFontMetricsF stm(statusFont_);
  double statusLeft = right;
  const double topMid = box.top() + box.height() * 0.3;
  // Live items show a dot and the status text, 10 px of the width being the 6 px dot and a gap;
  // archive items show a history icon; anything else leaves statusLeft at the right edge.
  if (cell.item.type == ContentType::live) {
    const QString status = statusText_;
    const double w = stm.horizontalAdvance(status);
    statusLeft = right - w - 10;
    painter.setPen(Qt::NoPen);
    painter.setBrush(marks.isCurrent ? accent : QColor::fromRgba(kThemeError));
    painter.drawEllipse(QRectF(statusLeft, topMid - 3, 6, 6));
    painter.setFont(statusFont_);
    painter.setPen(marks.isCurrent ? accent : rowMuted());
    painter.drawText(QPointF(right - w, baselineFor(stm, topMid)), status);
  } else if (cell.item.tvArchive) {
    statusLeft = right - 16;
    paintKitIcon(painter, KitIcon::history, QRectF(statusLeft, topMid - 8, 16, 16), 16, rowMuted());
  }
  // The lock steps 20 px left of whatever status is already there.
  if (marks.locked) {
    statusLeft -= 20;
    paintKitIcon(painter, KitIcon::lock, QRectF(statusLeft, topMid - 7, 14, 14), 14, rowMuted());
  }
  paintKitIcon(painter, marks.isFavorite ? KitIcon::heartFilled : KitIcon::heart,
               heartRect(box, compact_), 19,
               marks.isFavorite ? accent : rowMuted());
  // The text must stop short of the leftmost right-hand mark. Example: right 288 with a remove
  // mark gives 241 at most.
  double columnLeft = std::min(statusLeft, right - 19);
  if (marks.removable) {
    paintKitIcon(painter, KitIcon::close, tileRemoveRect(box, compact_), 20, rowMuted());
    columnLeft = std::min(columnLeft, right - 19 - 28);
  }

  const double left = wellRect.right() + 12;
  const double room = std::max(0.0, columnLeft - 10 - left);
  const QFontMetricsF nm(nameFont_);
  const QFontMetricsF om(overlineFont_);
  const QFontMetricsF sm(subtitleFont_);
  const bool hasOver = marks.overline && !marks.overline->isEmpty();
  const bool hasSub = marks.subtitle && !marks.subtitle->isEmpty();
  const double blockH = nm.height() + (hasOver ? om.height() + 2 : 0) +
                        (hasSub ? sm.height() + 2 : 0);
  double y = box.center().y() - blockH / 2;
  // 12 px are kept for the playing dot: a 6 px gap and a 6 px dot.
  const QString name =
      elidedText(nm, cell.item.name, std::max(0.0, room - (marks.isCurrent ? 12 : 0)));
  painter.setFont(nameFont_);
  painter.setPen(rowLight());
  painter.drawText(QPointF(left, y + nm.ascent()), name);
  if (marks.isCurrent) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(
        QRectF(left + nm.horizontalAdvance(name) + 6, y + nm.height() / 2 - 3, 6, 6));
  }
  y += nm.height();
  if (hasOver)
    y = paintLine(painter, overlineFont_, withOpacity(accent, 0.9), left, y, *marks.overline, room);
  // The subtitle is the last line, so its returned position is not needed.
  if (hasSub) paintLine(painter, subtitleFont_, rowMuted(), left, y, *marks.subtitle, room);
}

// Tiles give the remove mark a 12 px ring, and the heart takes taps but not the keys.
QList<CellHitArea> ChannelTileDelegate::hitAreas(const MediaItem& item, int row,
                                                 const QRectF& card) const {
  const ChannelMarks marks = marks_ ? marks_(item, row) : ChannelMarks{};
  std::optional<QRectF> remove;
  if (marks.removable) remove = tileRemoveRect(card, compact_);
  return buttonAreas(heartRect(card, compact_), remove, CornerRadii::all(12), false);
}

}  // namespace orvane
