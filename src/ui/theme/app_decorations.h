#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;
class QPainterPath;

namespace orvane {

// A soft shadow behind a rounded box. Blur is the blur radius in logical pixels (sigma =
// 0.57735 × blur + 0.5); spread grows the box before blurring.
struct BoxShadow {
  QColor color;
  QPointF offset;
  double blurRadius = 0;
  double spreadRadius = 0;

  bool operator==(const BoxShadow&) const = default;
};

struct BoxDecoration {
  QColor fill;
  double radius = 0;
  QColor borderColor;  // invalid: no border
  double borderWidth = 0;
  std::vector<BoxShadow> shadows;

  bool operator==(const BoxDecoration&) const = default;
};

// Small decorations shared by the screens.
struct AppDecorations {
  // Two shadows that make a control glow in `color`; strength runs 0.25..1.
  static std::vector<BoxShadow> glow(const QColor& color, double strength);
  // A dark card with a thin border and a shadow tinted by `color`.
  static BoxDecoration softCard(const QColor& color);
};

// The blurred shadow of a rounded box of `box` size, at device pixel ratio `dpr`. The image
// carries that ratio; `topLeft` receives where it goes relative to the box's top-left corner.
QImage renderBoxShadow(const QSizeF& box, double radius, const BoxShadow& shadow, double dpr,
                       QPointF* topLeft);

// The silhouette of `shape` filled with `color` and blurred with a Gaussian of `sigma` logical
// pixels, at device pixel ratio `dpr`; `topLeft` receives where the image goes in the shape's
// coordinates.
QImage renderBlurredPath(const QPainterPath& shape, const QColor& color, double sigma, double dpr,
                         QPointF* topLeft);

// Blurs every channel of an image in place with a Gaussian of `sigma` pixels; outside the image
// counts as transparent. The image ends up in ARGB32 premultiplied form.
void blurImage(QImage& image, double sigma);

// How far a shadow reaches beyond its box on any side.
double shadowReach(const BoxShadow& shadow);

// Paints the shadows (in list order, back first) and then nothing else.
void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     const std::vector<BoxShadow>& shadows);

// Paints shadows, fill and border of a decoration over `box`.
void paintBoxDecoration(QPainter& painter, const QRectF& box, const BoxDecoration& decoration);

}  // namespace orvane
