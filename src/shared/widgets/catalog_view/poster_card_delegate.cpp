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

}  // namespace

PosterCardDelegate::PosterCardDelegate()
    : titleFont_(makeAppFont(kSoraFamily, 13, 700, 0, appTextScale())),
      initialFont_(makeAppFont(kSoraFamily, 20, 800, 0, appTextScale())),
      titleHeight_(QFontMetricsF(titleFont_).height()) {}

CatalogTileShape PosterCardDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all(kFrameRadius);
  shape.ringWidth = 3;
  shape.scaleOnFocus = true;
  return shape;
}

QString PosterCardDelegate::initialOf(const QString& title) {
  const QString trimmed = trimText(title);
  if (trimmed.isEmpty()) return QStringLiteral("?");
  const char32_t first = trimmed.toUcs4().value(0);
  return QString::fromUcs4(&first, 1).toUpper();
}

void PosterCardDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  const QRectF frame(cell.rect.left(), cell.rect.top(), cell.rect.width(),
                     std::max(0.0, cell.rect.height() - kTitleGap - titleHeight_));
  QPainterPath path;
  path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
  painter.fillPath(path, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(path);

  const QRectF circle(frame.center() - QPointF(kPlaceholder / 2, kPlaceholder / 2),
                      QSizeF(kPlaceholder, kPlaceholder));
  painter.setBrush(QColor::fromRgba(kThemeBackground));
  painter.drawEllipse(circle);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(initialFont_);
  painter.setPen(QColor::fromRgba(kThemeTextMuted));
  painter.drawText(circle, Qt::AlignCenter, initialOf(cell.item.name));

  const QRectF title(frame.left(), frame.bottom() + kTitleGap, frame.width(), titleHeight_);
  painter.setFont(titleFont_);
  painter.setPen(QColor::fromRgba(kThemeTextLight));
  const QString text =
      QFontMetricsF(titleFont_).elidedText(cell.item.name, Qt::ElideRight, title.width());
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace orvane
