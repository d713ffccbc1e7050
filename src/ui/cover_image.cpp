/*
 * Shows a NetworkImage whose decode width comes from ImageSizes::coverWidth of the box's logical
 * width and pixel ratio, with height left 0, and a flat kCoverFill placeholder.
 */
#include "ui/cover_image.h"

#include <QPainter>

#include "ui/images/image_sizes.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr QRgb kCoverFill = kThemeSunken;

}  // namespace

CoverImage::CoverImage(const QString& url, ImageFit fit, QWidget* parent)
    : NetworkImage(
          fit, 120,
          [](QSizeF logical, double dpr) {
            return QSize(ImageSizes::coverWidth(logical.width(), dpr), 0);
          },
          parent) {
  setPlaceholder([](QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, QColor::fromRgba(kCoverFill));
  });
  setUrl(url);
}

}  // namespace orvane
