#pragma once

#include <QColor>
#include <cstdlib>
#include <QImage>
#include <QRect>

namespace orvane::testkit {

// The box of an image's visible pixels (empty when nothing was drawn).
inline QRect inkBounds(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 40) box |= QRect(x, y, 1, 1);
  return box;
}

// Whether every clearly visible pixel carries `color`'s hue (premultiplied edges aside).
inline bool inkIsColour(const QImage& image, const QColor& color) {
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (qAlpha(p) < 200) continue;
      if (std::abs(qRed(p) - color.red()) > 3 || std::abs(qGreen(p) - color.green()) > 3 ||
          std::abs(qBlue(p) - color.blue()) > 3)
        return false;
    }
  return true;
}

}  // namespace orvane::testkit
