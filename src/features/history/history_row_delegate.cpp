/*
 * Paints one watch-history row for a CatalogView and tells the view where its remove button is.
 * The per-row state comes from the Marks callback on every paint and every hit query, so the
 * screen only has to ask for a repaint after it changes selection or drag state. Thumbnails come
 * through DelegateImages, which repaints a row through the hook given to attach once its picture
 * arrives; until then an icon for the content type is drawn. removeButtonRect is static, so
 * pointer handling outside the delegate can hit-test the same rectangle that paint draws.
 */
#include "features/history/history_row_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "models/media_item.h"
#include "ui/elided_text.h"
#include "ui/images/network_image.h"
#include "ui/kit_icons.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr double kRowRadius = 14;
constexpr double kPad = 14;
constexpr double kMark = 26;

// When selected, draws an accent disc with a check stroked in the background colour; otherwise
// draws a faint ring, inset by 1 so the 2 px pen stays inside r.
void paintMark(QPainter& painter, const QRectF& r, bool selected, const QColor& accent) {
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(r);
    QPen pen(QColor::fromRgba(kThemeBackground), 2.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // The check's points are laid out for a 26 px mark, and s scales them to r: a kMark-sized mark
    // gives s = 1.
    const double s = r.width() / 26.0;
    painter.drawPolyline(QList<QPointF>{c + QPointF(-6 * s, 0), c + QPointF(-1.5 * s, 4.5 * s),
                                        c + QPointF(6.5 * s, -5 * s)});
    return;
  }
  painter.setPen(QPen(QColor::fromRgba(kThemeTextFaint), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(r.adjusted(1, 1, -1, -1));
}

}  // namespace

HistoryRowDelegate::HistoryRowDelegate(Marks marks)
    : marks_(std::move(marks)),
      titleFont_(makeAppFont(kSoraFamily, 16, 700, 0, appTextScale())) {}

// The button is centred vertically and sits kPad in from the right edge: for a card at x 0, 300
// wide and 84 high, it spans x 246–286 and y 22–62.
QRectF HistoryRowDelegate::removeButtonRect(const QRectF& card) {
  return {card.right() - kPad - kRemoveSize, card.center().y() - kRemoveSize / 2, kRemoveSize,
          kRemoveSize};
}

QList<CellHitArea> HistoryRowDelegate::hitAreas(const MediaItem&, int row,
                                                const QRectF& card) const {
  // With no callback the row gets the default marks: not selecting, no progress and no drag.
  const HistoryRowMarks marks = marks_ ? marks_(row) : HistoryRowMarks{};
  // In selection mode the row has no button, so it offers no separate focus stop.
  if (marks.selecting) return {};
  CellHitArea remove;
  remove.part = CellPart::remove;
  remove.rect = removeButtonRect(card);
  remove.focusStop = true;
  remove.ringRadius = CornerRadii::all(kRemoveSize / 2);
  return {remove};
}

CatalogTileShape HistoryRowDelegate::tileShape() const {
  CatalogTileShape shape;
  shape.radius = CornerRadii::all(kRowRadius);
  shape.ringWidth = 3;
  shape.scaleOnFocus = false;
  return shape;
}

void HistoryRowDelegate::paint(QPainter& painter, const CatalogCell& cell) const {
  const HistoryRowMarks marks = marks_ ? marks_(cell.row) : HistoryRowMarks{};
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF card = cell.rect;
  // Only a negative offset reveals the strip; at 0 the row is painted in place with nothing under
  // it.
  if (marks.dragOffset < 0) {
    // The strip the row uncovers while dragged away.
    QPainterPath under;
    under.addRoundedRect(card, kRowRadius, kRowRadius);
    painter.fillPath(under, QColor(0xC0, 0x26, 0x3A));
    const QRectF icon(card.right() - 56, card.center().y() - 14, 28, 28);
    paintKitIcon(painter, KitIcon::close, icon, 24, QColor::fromRgba(kThemeTextLight));
    // From here on, the card and everything placed relative to it follow the drag, while the red
    // strip stays put.
    card.translate(marks.dragOffset, 0);
  }
  QPainterPath box;
  // The half-pixel inset puts the 1 px outline on whole pixels.
  box.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
  painter.fillPath(box, QColor::fromRgba(kThemeSurfaceHighest));
  painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
  painter.drawPath(box);

  double left = card.left() + kPad;
  if (marks.selecting) {
    paintMark(painter, QRectF(left, card.center().y() - kMark / 2, kMark, kMark), marks.selected,
              cell.accent);
    left += kMark + kPad;
  }
  // The thumbnail keeps 12 px clear at the top and the bottom and is 16:9: at kRowHeight 84 it is
  // 60 high and about 106.7 wide.
  const double thumbH = card.height() - 2 * 12;
  const QRectF thumb(left, card.top() + 12, thumbH * 16 / 9, thumbH);
  QPainterPath thumbPath;
  thumbPath.addRoundedRect(thumb, 10, 10);
  painter.fillPath(thumbPath, QColor::fromRgba(kThemeSurface));
  const QString url = cell.item.cover.value_or(QString()).trimmed();
  const std::optional<QImage> picture =
      url.isEmpty() ? std::nullopt
                    : images_.get(url, (thumb.size() * painter.device()->devicePixelRatioF()).toSize(),
                                  cell.row);
  if (picture) {
    painter.save();
    painter.setClipPath(thumbPath, Qt::IntersectClip);
    paintFitted(painter, *picture, thumb, ImageFit::cover);
    painter.restore();
  } else {
    // Used when there is no cover URL or the picture is not ready yet.
    paintKitIcon(painter, cell.item.type == ContentType::live ? KitIcon::tv : KitIcon::movie, thumb,
                 26, QColor::fromRgba(kThemeTextFaint));
  }
  left = thumb.right() + kPad;
  // The title and progress bar stop before the remove button, or at the card's padding in
  // selection mode, where there is no button.
  const double right = marks.selecting ? card.right() - kPad
                                       : removeButtonRect(card).left() - kPad;
  // Clamped to zero so that a very narrow card never passes a negative width to elision or to the
  // track.
  const double room = std::max(0.0, right - left);
  const QFontMetricsF m(titleFont_);
  painter.setFont(titleFont_);
  painter.setPen(QColor::fromRgba(kThemeTextLight));
  // The title baseline sits 6 px above the centre, and the track sits 12 px below that baseline.
  const double titleY = card.center().y() - 6;
  painter.drawText(QPointF(left, titleY), elidedText(m, cell.item.name, room));
  const QRectF track(left, titleY + 12, room, 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kThemeProgressTrack));
  painter.drawRoundedRect(track, 2, 2);
  // Out-of-range progress is clamped, so the fill never runs past the track; at 0 only the track
  // is drawn.
  const double share = std::clamp(marks.fraction, 0.0, 1.0);
  if (share > 0) {
    painter.setBrush(cell.accent);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, 4), 2, 2);
  }
  if (!marks.selecting) {
    const QRectF button = removeButtonRect(card);
    painter.setPen(QPen(QColor::fromRgba(kThemeOutline), 1));
    painter.setBrush(QColor::fromRgba(kThemeSunken));
    painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
    paintKitIcon(painter, KitIcon::close, button, 18, QColor::fromRgba(kThemeTextMuted));
  }
}

}  // namespace orvane
