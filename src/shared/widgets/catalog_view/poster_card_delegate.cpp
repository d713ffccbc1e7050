/*
 * Paints one poster card in a catalogue view: a rounded frame with a placeholder circle, the
 * title's first letter centred in it, and the elided title below. The frame takes the cell's
 * height minus room for one title line. All text is placed by baseline.
 */
#include "shared/widgets/catalog_view/poster_card_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "core/utils/text_rules.h"
#include "shared/models/media_item.h"
#include "shared/widgets/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kFrameRadius = 16;
constexpr double kTitleGap = 8;
constexpr double kPlaceholder = 48;

// The frame on the card fill with the placeholder's empty circle in its middle.
void drawFrame(QPainter& painter, const QRectF& frame) {
  QPainterPath path;
  path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);
  painter.setBrush(QColor::fromRgba(kThemeBackground));
  painter.drawEllipse(QRectF(frame.center() - QPointF(kPlaceholder / 2, kPlaceholder / 2),
                             QSizeF(kPlaceholder, kPlaceholder)));
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

// The title height is measured once here, because paint uses it to size the frame of every cell.
PosterCardDelegate::PosterCardDelegate()
    : frame_(drawFrame),
      titleFont_(makeAppFont(kSoraFamily, 13, 700, 0, appTextScale())),
      initialFont_(makeAppFont(kSoraFamily, 20, 800, 0, appTextScale())),
      titleHeight_(QFontMetricsF(titleFont_).height()) {}

CatalogTileShape PosterCardDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all(kFrameRadius);
  shape.ringWidth = 3;
  shape.scaleOnFocus = true;
  return shape;
}

// Trims the title and returns its first character in upper case, or "?" when nothing is left.
// Going through UCS-4 takes a whole code point, so a character outside the Basic Multilingual
// Plane is not split into half of a surrogate pair.
QString PosterCardDelegate::initialOf(const QString& title) {
  const QString trimmed = trimText(title);
  if (trimmed.isEmpty()) return QStringLiteral("?");
  const char32_t first = trimmed.toUcs4().value(0);
  return QString::fromUcs4(&first, 1).toUpper();
}

void PosterCardDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  // For example, a cell 240 tall with an 18 px title line gives a frame 240 - 8 - 18 = 214 tall.
  // Very short cells clamp to 0 instead of going negative.
  const QRectF frame(cell.rect.left(), cell.rect.top(), cell.rect.width(),
                     std::max(0.0, cell.rect.height() - kTitleGap - titleHeight_));
  frame_.paint(painter, frame, cell.highlight > 0);
  // Text placed by its baseline: the quick path, with no layout per cell.
  const QString initial = initialOf(cell.item.name);
  const QFontMetricsF initialMetrics(initialFont_);
  painter.setFont(initialFont_);
  painter.setPen(QColor::fromRgba(kThemeTextMuted));
  // Centred horizontally by half the letter's advance, and vertically by centre + (ascent -
  // descent) / 2.
  painter.drawText(
      QPointF(frame.center().x() - initialMetrics.horizontalAdvance(initial) / 2,
              frame.center().y() + (initialMetrics.ascent() - initialMetrics.descent()) / 2),
      initial);

  const QFontMetricsF titleMetrics(titleFont_);
  painter.setFont(titleFont_);
  painter.setPen(QColor::fromRgba(kThemeTextLight));
  // The title's baseline sits one ascent below the gap under the frame, and the text is cut to the
  // frame's width.
  painter.drawText(QPointF(frame.left(), frame.bottom() + kTitleGap + titleMetrics.ascent()),
                   titleMetrics.elidedText(cell.item.name, Qt::ElideRight, frame.width()));
}

}  // namespace orvane
