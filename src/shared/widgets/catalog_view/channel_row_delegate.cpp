/*
 * Paints one channel row in a catalogue view with QPainter: a rounded box with an empty logo well,
 * the channel name, and an optional red dot with a status label. There are normal and compact
 * metric sets, and the compact flag given to the constructor picks one for the box drawing, the
 * name font, the tile shape and the layout. Text is placed by baseline, so no text layout is done
 * per cell.
 */
#include "shared/widgets/catalog_view/channel_row_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "shared/models/media_item.h"
#include "shared/widgets/theme/app_theme.h"

namespace orvane {

namespace {

// Corner radius, left and right padding, logo well size and name font size, all in logical pixels.
struct Sizes {
  double radius;
  double padLeft;
  double padRight;
  QSizeF logo;
  double name;
};

constexpr Sizes kNormal{16, 24, 16, {80, 64}, 22};
constexpr Sizes kCompact{12, 10, 10, {52, 40}, 18};

// The well is centred vertically. For a normal row at top 0 and 100 tall, it spans y 18..82 and
// starts 24 px from the left.
QRectF logoWell(const Sizes& s, const QRectF& box) {
  return {box.left() + s.padLeft, box.center().y() - s.logo.height() / 2, s.logo.width(),
          s.logo.height()};
}

// The row's box with its empty logo well.
void drawBox(QPainter& painter, const QRectF& box, const Sizes& s) {
  // Inset by half a pixel so the 1 px outline falls on pixel centres and is not clipped by the box
  // edge.
  QPainterPath path;
  path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), s.radius, s.radius);
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(QColor::fromRgba(kThemeBackground), 0.7));
  // The well's radius is 4 less than the box's, 12 for normal rows and 8 for compact ones, so it
  // follows the outer curve.
  painter.drawRoundedRect(logoWell(s, box), s.radius - 4, s.radius - 4);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

ChannelRowDelegate::ChannelRowDelegate(QString liveLabel, bool compact)
    : liveLabel_(std::move(liveLabel)),
      compact_(compact),
      box_([compact](QPainter& painter, const QRectF& box) {
        // The lambda keeps the compact flag, so the box drawing uses the same metrics as the
        // layout in paint.
        drawBox(painter, box, compact ? kCompact : kNormal);
      }),
      nameFont_(
          makeAppFont(kSoraFamily, (compact ? kCompact : kNormal).name, 700, 0, appTextScale())),
      statusFont_(makeAppFont(kManropeFamily, 11, 800, 1.4, appTextScale())) {}

// Corner radius and focus ring for the view's focus drawing. The radius matches the one drawBox
// uses.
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
  const QRectF box = cell.rect;
  box_.paint(painter, box, cell.highlight > 0);

  // Text begins 16 px after the well. For a normal row that is left + 24 + 80 + 16, which is left
  // + 120.
  const double textLeft = logoWell(s, box).right() + 16;
  const double textWidth = std::max(0.0, box.right() - s.padRight - textLeft);
  const QFontMetricsF nameMetrics(nameFont_);
  const QFontMetricsF statusMetrics(statusFont_);
  const QString status = liveLabel_.toUpper();
  // The dot is 8 px, then a 6 px gap, then the label. With no label the name can use the whole
  // width.
  const double statusWidth =
      liveLabel_.isEmpty() ? 0 : 8 + 6 + statusMetrics.horizontalAdvance(status);
  // Another 8 px is kept free between the name and the dot, and the name is elided to what
  // remains.
  const QString name = nameMetrics.elidedText(cell.item.name, Qt::ElideRight,
                                              std::max(0.0, textWidth - statusWidth - 8));
  // Placing the baseline at centre + (ascent - descent) / 2 centres the glyphs vertically on the
  // row.
  const double baseline = box.center().y() + (nameMetrics.ascent() - nameMetrics.descent()) / 2;
  painter.setFont(nameFont_);
  painter.setPen(QColor::fromRgba(kThemeTextLight));
  painter.drawText(QPointF(textLeft, baseline), name);
  if (liveLabel_.isEmpty()) return;

  // The dot follows the elided name's real width, not the full space set aside for the name.
  const double x = textLeft + nameMetrics.horizontalAdvance(name) + 8;
  const QColor red = QColor::fromRgba(kThemeError);
  painter.setPen(Qt::NoPen);
  painter.setBrush(red);
  painter.drawEllipse(QRectF(x, box.center().y() - 4, 8, 8));
  painter.setBrush(Qt::NoBrush);
  painter.setFont(statusFont_);
  painter.setPen(red);
  // x + 14 skips the 8 px dot and the 6 px gap, the same widths statusWidth reserved.
  painter.drawText(
      QPointF(x + 14, box.center().y() + (statusMetrics.ascent() - statusMetrics.descent()) / 2),
      status);
}

}  // namespace orvane
