#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

namespace orvane {

// `text` cut at its end to fit `width`, the ellipsis where it was cut. A mark of the text's own
// direction follows the ellipsis, so that it stays with the text it ends whatever the direction
// of the line: a Latin name cut on a right-to-left page ends with it on its right, an Arabic one
// on a left-to-right page on its left. A text that fits comes back as it is.
QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width);
QString elidedText(const QFontMetrics& metrics, const QString& text, qreal width);

}  // namespace orvane
