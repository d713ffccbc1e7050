#pragma once

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>

namespace orvane::testkit {

// How many different colours an image holds (sampled); a blank render has one.
inline int distinctColours(const QImage& image, int step = 3) {
  QSet<QRgb> seen;
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); y += step)
    for (int x = 0; x < img.width(); x += step) seen.insert(img.pixel(x, y));
  return int(seen.size());
}

// Saves a render under ORVANE_SCREENSHOT_DIR when that is set, for looking at by eye.
inline void keepScreenshot(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  image.save(QDir(dir).filePath(name));
}

inline QImage render(QWidget& widget) { return widget.grab().toImage(); }

}  // namespace orvane::testkit
