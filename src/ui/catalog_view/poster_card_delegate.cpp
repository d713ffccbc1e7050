/*
 * Paints the poster card. For each row, paint asks the marks callback for the subtitle, progress,
 * badge, lock, highlight and remove flags, and reserves a text band under the frame. It then draws
 * the frame, the picture or an initial placeholder, the shade, the lock, the badge, the play
 * button, the progress bar, the remove button and the title lines. Pictures come through
 * DelegateImages at a size that ImageSizes::poster derives from the frame and the device pixel
 * ratio. A card shows the placeholder until the view repaints its row on arrival.
 */
#include "ui/catalog_view/poster_card_delegate.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/utils/text_rules.h"
#include "models/media_item.h"
#include "ui/elided_text.h"
#include "ui/images/image_sizes.h"
#include "ui/images/network_image.h"
#include "ui/kit_icons.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// kFrameRadius rounds the frame, the tile shape and the highlight border alike; kPlaceholder is
// the initial circle's diameter and kShade the height of the bottom gradient.
constexpr double kFrameRadius = 16;
constexpr double kCompactRadius = 11;
constexpr double kCompactInset = 6;
constexpr double kTitleGap = 8;
constexpr double kPlaceholder = 48;
constexpr double kShade = 72;
// The title lines keep clear of the focus ring drawn around the whole card.
constexpr double kTextInset = 4;

// The frame keeps the cell's top and width and leaves textHeight at the bottom for the title
// lines; a cell shorter than that band gives a zero-height frame, not a negative one.
QRectF frameOf(const QRectF& cell, double textHeight) {
  return {cell.left(), cell.top(), cell.width(), std::max(0.0, cell.height() - textHeight)};
}

// The plain frame: card fill, a 1 px border and a soft black shadow under it.
void drawFrame(QPainter& painter, const QRectF& frame) {
  QPainterPath path;
  // The path is inset half a pixel so the 1 px border is centred on pixel boundaries.
  path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);
}

}  // namespace

// Every font is scaled by appTextScale once here, and both line heights are measured once so paint
// can size the text band of each card without new metrics.
PosterCardDelegate::PosterCardDelegate(Marks marks, bool expand, bool compact)
    : marks_(std::move(marks)),
      expand_(expand),
      compact_(compact),
      frame_(drawFrame),
      titleFont_(makeAppFont(kSoraFamily, expand ? 16 : 13, 700, 0, appTextScale())),
      subtitleFont_(makeAppFont(kManropeFamily, 12, 500, 0, appTextScale())),
      initialFont_(makeAppFont(kSoraFamily, 20, 800, 0, appTextScale())),
      badgeFont_(makeAppFont(kManropeFamily, 10, 800, 0, appTextScale())),
      titleHeight_(QFontMetricsF(titleFont_).height()),
      subtitleHeight_(QFontMetricsF(subtitleFont_).height()) {}

// The view's focus ring and focus scaling follow the frame's 16 px radius, with a 3 px ring.
CatalogTileShape PosterCardDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all(kFrameRadius);
  shape.ringWidth = 3;
  shape.scaleOnFocus = true;
  return shape;
}

// Example: a card spanning x 0..200 and y 0..300 puts the button at x 176..198 and y 2..24.
QRectF PosterCardDelegate::removeButtonRect(const QRectF& card) {
  return {card.right() - 2 - kRemoveSize, card.top() + 2, kRemoveSize, kRemoveSize};
}

QString PosterCardDelegate::initialOf(const QString& title) {
  const QString trimmed = trimText(title);
  if (trimmed.isEmpty()) return QStringLiteral("?");
  // toUcs4 takes a whole code point, so a title starting outside the basic plane yields both
  // halves of its surrogate pair rather than a lone half.
  const char32_t first = trimmed.toUcs4().value(0);
  return QString::fromUcs4(&first, 1).toUpper();
}

QString PosterCardDelegate::imageUrlOf(const MediaItem& item) {
  // A cover that is present but empty falls through to the logo, and an empty logo to the empty
  // string, which paint treats as no picture.
  if (item.cover && !item.cover->isEmpty()) return *item.cover;
  if (item.logo && !item.logo->isEmpty()) return *item.logo;
  return {};
}

std::optional<double> PosterCardDelegate::barShare(std::optional<double> progress) {
  // Examples: 0.4 gives 0.4, 1.7 gives 1, and 0, a negative value, NaN or infinity give none.
  if (!progress || !std::isfinite(*progress) || *progress <= 0) return std::nullopt;
  return std::min(1.0, *progress);
}

void PosterCardDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  // Without a marks callback every card is plain: no subtitle, bar, badge, lock, highlight or
  // remove button.
  const PosterMarks marks = marks_ ? marks_(cell.item, cell.row) : PosterMarks{};
  const bool hasSubtitle = marks.subtitle && !marks.subtitle->isEmpty();
  // The band is the gap, a title line, a subtitle line plus 2 px when there is one, and the inset;
  // with line heights 20 and 16 that is 8 + 20 + 18 + 4 = 50 px.
  const double textHeight =
      kTitleGap + titleHeight_ + (hasSubtitle ? subtitleHeight_ + 2 : 0) + kTextInset;
  const QRectF frame = frameOf(cell.rect, textHeight);
  const QColor accent = cell.accent;
  // Hover counts as focus for the play button, but the subtitle colour below follows keyboard
  // focus only.
  const bool focused = cell.focused || cell.hovered;

  // A highlighted card trades the plain frame for an accent glow and an inset fill; its accent
  // border is drawn after restore so it lies over the picture.
  if (marks.highlighted) {
    paintBoxShadows(painter, frame, kFrameRadius, AppDecorations::glow(accent, 0.55));
    QPainterPath path;
    path.addRoundedRect(frame.adjusted(1.1, 1.1, -1.1, -1.1), kFrameRadius, kFrameRadius);
    painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  } else {
    frame_.paint(painter, frame, cell.highlight > 0);
  }

  // Layers inside the frame are filled as rounded shapes rather than clipped: a clip path per
  // cell costs more than the whole card.
  const QRectF inner =
      compact_ ? frame.adjusted(kCompactInset, kCompactInset, -kCompactInset, -kCompactInset)
               : frame.adjusted(1, 1, -1, -1);
  // Compact insets the picture 6 px with the smaller radius; otherwise it sits 1 px inside the
  // frame with the radius reduced by 1, so its corners follow the border.
  const double radius = compact_ ? kCompactRadius : kFrameRadius - 1;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  // Without a paint device the ratio falls back to 1.
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QString url = imageUrlOf(cell.item);
  std::optional<QImage> picture;
  // An item with no URL never reaches the loader and keeps the placeholder.
  if (!url.isEmpty())
    picture = images_.get(url, ImageSizes::poster(frame.width(), frame.height(), dpr), cell.row);
  // A null image counts as no picture, so the placeholder shows.
  if (picture && !picture->isNull()) {
    // The picture as a brush laid to cover the frame.
    const double scale = std::max(inner.width() / picture->width(),
                                  inner.height() / picture->height());
    // The larger ratio makes the picture cover inner, centred, with the overflow cut by the
    // rounded rect. Example: a 100x150 picture in a 200x240 inner scales by max(2, 1.6) = 2 to
    // 200x300. Its top lands 30 px above inner's top, so 30 px are cropped at each end.
    QBrush brush(*picture);
    brush.setTransform(QTransform()
                           .translate(inner.center().x() - picture->width() * scale / 2,
                                      inner.center().y() - picture->height() * scale / 2)
                           .scale(scale, scale));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(brush);
    painter.drawRoundedRect(inner, radius, radius);
  } else {
    // The placeholder is a 48 px circle centred in inner, holding the title's initial.
    const QRectF circle(inner.center() - QPointF(kPlaceholder / 2, kPlaceholder / 2),
                        QSizeF(kPlaceholder, kPlaceholder));
    painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
    painter.setBrush(QColor::fromRgba(kThemeBackground));
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    const QString initial = initialOf(cell.item.name);
    const QFontMetricsF m(initialFont_);
    painter.setFont(initialFont_);
    painter.setPen(QColor::fromRgba(kThemeTextMuted));
    // The x offset centres the initial's advance, and the baseline sits (ascent - descent) / 2
    // below the circle's centre, so the glyph box is centred vertically.
    painter.drawText(QPointF(circle.center().x() - m.horizontalAdvance(initial) / 2,
                             circle.center().y() + (m.ascent() - m.descent()) / 2),
                     initial);
    painter.setPen(Qt::NoPen);
  }
  // The gradient runs from transparent 72 px above inner's bottom to 70% background at the bottom;
  // outside that span the pad spread keeps the end colours, so the upper picture stays clear.
  QLinearGradient shade(0, inner.bottom() - kShade, 0, inner.bottom());
  shade.setColorAt(0, Qt::transparent);
  shade.setColorAt(1, withOpacity(QColor::fromRgba(kThemeBackground), 0.7));
  painter.setBrush(shade);
  painter.drawRoundedRect(inner, radius, radius);

  // The lock cover darkens the whole picture and adds a 28 px white lock icon over it.
  if (marks.locked) {
    painter.setBrush(withOpacity(QColor::fromRgba(kThemeBackground), 0.6));
    painter.drawRoundedRect(inner, radius, radius);
    paintKitIcon(painter, KitIcon::lock, inner, 28, Qt::white);
  }
  const bool hasBadge = marks.badge && !marks.badge->isEmpty();
  if (hasBadge) {
    const QFontMetricsF m(badgeFont_);
    // The pill is the badge text's advance plus 8 px on each side, and its line height plus 6,
    // with fully rounded ends.
    const QRectF pill(inner.left() + 8, inner.top() + 8, m.horizontalAdvance(*marks.badge) + 16,
                      m.height() + 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent, 0.92));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(badgeFont_);
    painter.setPen(QColor::fromRgba(kThemeBackground));
    painter.drawText(pill, Qt::AlignCenter, *marks.badge);
  }
  if (focused || marks.highlighted) {
    // With a badge at the top left, the play button moves to the top right so the two do not
    // overlap.
    const double x = hasBadge ? inner.right() - 12 - 36 : inner.left() + 12;
    const QRectF play(x, inner.top() + 12, 36, 36);
    paintBoxShadows(painter, play, 18, AppDecorations::glow(accent, 0.35));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(play);
    paintKitIcon(painter, KitIcon::play, play.adjusted(2, 0, 2, 0), 18,
                 QColor::fromRgba(kThemeBackground));
  }
  if (const auto share = barShare(marks.progress)) {
    // Only a cell with a bar pays for a clip, to keep the bar inside the round corners.
    QPainterPath clip;
    clip.addRoundedRect(inner, radius, radius);
    // The clip is set inside save and restore, so it ends before the border and the remove button
    // are drawn.
    painter.setClipPath(clip, Qt::IntersectClip);
    const QRectF bar(inner.left(), inner.bottom() - 3, inner.width(), 3);
    painter.fillRect(bar, themeColor(kThemeScrim, 115));
    // The accent part is the track width times the share: a 0.25 share on a 200 px track fills 50
    // px.
    painter.fillRect(QRectF(bar.left(), bar.top(), bar.width() * *share, 3), accent);
  }
  painter.restore();

  // Drawn after restore, with the antialiasing hint and the clip gone.
  if (marks.highlighted) {
    QPainterPath border;
    border.addRoundedRect(frame.adjusted(1.1, 1.1, -1.1, -1.1), kFrameRadius, kFrameRadius);
    painter.setPen(QPen(accent, 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
  }
  if (marks.removable) {
    // On the card's corner, over the frame's edge rather than inside it, so the badge and the
    // play button stay in view.
    const QRectF close = removeButtonRect(cell.rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColor(kThemeScrim, 179));
    painter.drawEllipse(close);
    paintKitIcon(painter, KitIcon::close, close, 14, Qt::white);
    painter.restore();
  }

  const QFontMetricsF titleMetrics(titleFont_);
  painter.setFont(titleFont_);
  painter.setPen(marks.highlighted ? accent : QColor::fromRgba(kThemeTextLight));
  // The title baseline is one ascent below the gap under the frame. The subtitle baseline follows
  // after the title's descent, 2 px and its own ascent. This matches the band reserved at the top
  // of paint.
  const double titleBase = frame.bottom() + kTitleGap + titleMetrics.ascent();
  const double textLeft = frame.left() + kTextInset;
  // Text is inset 4 px on both sides; a frame narrower than 8 px gives a width of 0.
  const double textWidth = std::max(0.0, frame.width() - 2 * kTextInset);
  painter.drawText(QPointF(textLeft, titleBase),
                   elidedText(titleMetrics, cell.item.name, textWidth));
  if (hasSubtitle) {
    const QFontMetricsF m(subtitleFont_);
    painter.setFont(subtitleFont_);
    painter.setPen(cell.focused ? accent : QColor::fromRgba(kThemeTextFaint));
    painter.drawText(QPointF(textLeft, titleBase + titleMetrics.descent() + 2 + m.ascent()),
                     elidedText(m, *marks.subtitle, textWidth));
  }
}

}  // namespace orvane
