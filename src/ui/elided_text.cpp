/*
 * Elides the text on the right with Qt's font metrics and appends a direction mark only when
 * something was cut.
 */
#include "ui/elided_text.h"

namespace orvane {

namespace {

QString markedAfterCut(const QString& text, QString cut) {
  // An equal result means the text fit, and an empty one leaves nothing for a mark to follow.
  if (cut == text || cut.isEmpty()) return cut;
  // Left to right mark, right to left mark.
  cut.append(QChar(text.isRightToLeft() ? 0x200F : 0x200E));
  return cut;
}

}  // namespace

QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width) {
  return markedAfterCut(text, metrics.elidedText(text, Qt::ElideRight, width));
}

QString elidedText(const QFontMetrics& metrics, const QString& text, qreal width) {
  return markedAfterCut(text, metrics.elidedText(text, Qt::ElideRight, int(width)));
}

}  // namespace orvane
