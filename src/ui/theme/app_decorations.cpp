/*
 * Paints shadows and glows for rounded boxes on the CPU: a shape is rasterised into an 8-bit
 * coverage mask at device resolution, blurred by three box-blur passes approximating a Gaussian,
 * and tinted into a premultiplied image whose logical top-left is reported back for placing.
 * paintBoxDecoration layers those shadows, the fill and an inset border; blurImage applies the
 * same blur to each channel of an existing image.
 */
#include "ui/theme/app_decorations.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Converts a blur radius to a Gaussian sigma as radius/sqrt(3) plus half a pixel; a zero or
// negative radius means no blur.
double blurSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }

// Widths of three box blurs whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma) {
  // The ideal box width for three passes, rounded down to an odd lower width; m decides how many
  // passes use it. For sigma 2: ideal sqrt(17) ≈ 4.12, lower 3, upper 5, m = 1.5, rounded to 2,
  // giving widths {3, 3, 5}.
  const double ideal = std::sqrt(4 * sigma * sigma + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m =
      (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
  const int smaller = int(std::lround(m));
  std::array<int, 3> widths{};
  for (int i = 0; i < 3; ++i) widths[i] = i < smaller ? lower : upper;
  return widths;
}

// One box blur pass along lines of `count` samples spaced `stride` apart; outside is zero.
void boxBlurLine(float* data, int count, int stride, int radius, std::vector<float>& scratch) {
  // Results go to scratch so the running sum still reads unblurred samples; they are copied back
  // at the end.
  scratch.assign(count, 0);
  // Dividing by the full window width even at the ends treats missing samples as zero, so edges
  // fade.
  const float scale = 1.0f / float(2 * radius + 1);
  float sum = 0;
  // The first window is centred on sample 0, so it starts with samples 0..radius.
  for (int i = 0; i <= radius && i < count; ++i) sum += data[i * stride];
  for (int i = 0; i < count; ++i) {
    scratch[i] = sum * scale;
    const int add = i + radius + 1;
    const int drop = i - radius;
    if (add < count) sum += data[add * stride];
    if (drop >= 0) sum -= data[drop * stride];
  }
  for (int i = 0; i < count; ++i) data[i * stride] = scratch[i];
}

void gaussianBlur(std::vector<float>& mask, int width, int height, double sigma) {
  if (sigma <= 0) return;
  std::vector<float> scratch;
  for (int w : boxWidths(sigma)) {
    const int radius = (w - 1) / 2;
    // A width of 1 would be a no-op pass and is skipped.
    if (radius <= 0) continue;
    for (int y = 0; y < height; ++y)
      boxBlurLine(&mask[size_t(y) * width], width, 1, radius, scratch);
    // Rows, then columns, for each box width; each line is blurred in place.
    for (int x = 0; x < width; ++x) boxBlurLine(&mask[x], height, width, radius, scratch);
  }
}

// The coverage of `mask` blurred by `sigmaPx` device pixels and tinted with `color`.
QImage blurredImage(const QImage& mask, const QColor& color, double sigmaPx, double dpr) {
  const int width = mask.width();
  const int height = mask.height();
  std::vector<float> values(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const uchar* line = mask.constScanLine(y);
    for (int x = 0; x < width; ++x) values[size_t(y) * width + x] = line[x] / 255.0f;
  }
  gaussianBlur(values, width, height, sigmaPx);

  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  const QColor c = color.toRgb();
  const float a = c.alphaF();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // k folds the colour's alpha into the coverage, and every channel is multiplied by it for
      // premultiplied output; coverage 0.5 under alpha 0.32 gives k = 0.16 and an alpha of 41.
      const float k = std::clamp(values[size_t(y) * width + x], 0.0f, 1.0f) * a;
      line[x] =
          qRgba(qRound(c.red() * k), qRound(c.green() * k), qRound(c.blue() * k), qRound(255 * k));
    }
  }
  out.setDevicePixelRatio(dpr);
  return out;
}

}  // namespace

// Two stacked shadows whose opacities and blur radii scale linearly with strength; strength 0
// gives transparent, unblurred shadows.
std::vector<BoxShadow> AppDecorations::glow(const QColor& color, double strength) {
  return {
      {withOpacity(color, 0.28 * strength), QPointF(0, 8), 28 * strength, 1},
      {withOpacity(color, 0.12 * strength), QPointF(0, 16), 48 * strength, 0},
  };
}

BoxDecoration AppDecorations::softCard(const QColor& color) {
  BoxDecoration d;
  d.fill = QColor::fromRgba(kThemeSurfaceHighest);
  d.radius = 20;
  d.borderColor = withOpacity(color, 0.35);
  d.borderWidth = 1;
  d.shadows = {
      {withOpacity(Qt::black, 0.28), QPointF(0, 10), 18, 0},
      {withOpacity(color, 0.12), QPointF(0, 8), 22, 0},
  };
  return d;
}

void blurImage(QImage& image, double sigma) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  // The image is left in premultiplied format even when no blur is applied.
  if (sigma <= 0) return;
  const int width = image.width();
  const int height = image.height();
  std::vector<float> plane(size_t(width) * height);
  // Each 8-bit channel of the premultiplied pixels is blurred as its own plane, and the write-back
  // replaces only that channel's byte.
  for (int shift : {0, 8, 16, 24}) {
    for (int y = 0; y < height; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x) plane[size_t(y) * width + x] = float((line[x] >> shift) & 0xFF);
    }
    gaussianBlur(plane, width, height, sigma);
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const auto v = QRgb(std::clamp(std::lround(plane[size_t(y) * width + x]), 0L, 255L));
        line[x] = (line[x] & ~(QRgb(0xFF) << shift)) | (v << shift);
      }
    }
  }
}

double shadowReach(const BoxShadow& shadow) {
  // How far past the box a shadow can reach: its spread plus the 3-sigma margin renderBlurredPath
  // leaves.
  return std::max(0.0, shadow.spreadRadius) + std::ceil(3 * blurSigma(shadow.blurRadius));
}

QImage renderBoxShadow(const QSizeF& box, double radius, const BoxShadow& shadow, double dpr,
                       QPointF* topLeft) {
  const double spread = shadow.spreadRadius;
  const QRectF shape(shadow.offset.x() - spread, shadow.offset.y() - spread,
                     box.width() + 2 * spread, box.height() + 2 * spread);
  QPainterPath path;
  // A negative spread can collapse the shape; the path then stays empty and the result is a
  // transparent margin-sized image.
  if (shape.width() > 0 && shape.height() > 0) {
    const double r = std::max(0.0, radius + spread);
    path.addRoundedRect(shape, r, r);
  }
  return renderBlurredPath(path, shadow.color, blurSigma(shadow.blurRadius), dpr, topLeft);
}

QImage renderBlurredPath(const QPainterPath& shape, const QColor& color, double sigma, double dpr,
                         QPointF* topLeft) {
  // Three sigma of margin keeps the blur's tail inside the image.
  const double margin = std::ceil(3 * std::max(0.0, sigma));
  const QRectF logical = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
  if (topLeft) *topLeft = logical.topLeft();
  // At least one pixel each way, so the image is never null.
  const int width = std::max(1, int(std::ceil(logical.width() * dpr)));
  const int height = std::max(1, int(std::ceil(logical.height() * dpr)));
  QImage mask(width, height, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.translate(-logical.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(shape);
  }
  // Sigma is scaled to device pixels because the mask is blurred at device resolution.
  return blurredImage(mask, color, sigma * dpr, dpr);
}

void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     const std::vector<BoxShadow>& shadows) {
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  for (const BoxShadow& s : shadows) {
    QPointF at;
    // Each shadow is rendered afresh on every call; nothing is cached here.
    const QImage image = renderBoxShadow(box.size(), radius, s, dpr, &at);
    painter.drawImage(box.topLeft() + at, image);
  }
}

void paintBoxDecoration(QPainter& painter, const QRectF& box, const BoxDecoration& decoration) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Shadows go first, so the fill covers their part under the box.
  paintBoxShadows(painter, box, decoration.radius, decoration.shadows);
  painter.setPen(Qt::NoPen);
  painter.setBrush(decoration.fill);
  painter.drawRoundedRect(box, decoration.radius, decoration.radius);
  if (decoration.borderColor.isValid() && decoration.borderWidth > 0) {
    // Insetting by half the pen width keeps the border stroke inside the box, and shrinking the
    // radius by the same amount keeps its corners concentric with the fill's.
    const double half = decoration.borderWidth / 2;
    painter.setPen(QPen(decoration.borderColor, decoration.borderWidth));
    painter.setBrush(Qt::NoBrush);
    const double r = std::max(0.0, decoration.radius - half);
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), r, r);
  }
  painter.restore();
}

}  // namespace orvane
