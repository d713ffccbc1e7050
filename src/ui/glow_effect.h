#pragma once

#include <QGraphicsEffect>
#include <QImage>

#include <vector>

#include "ui/theme/app_decorations.h"

namespace orvane {

// Paints box shadows around a rounded box inside the widget it is set on, reaching past the
// widget's own edges (a child widget cannot paint outside its geometry by itself).
class GlowEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  explicit GlowEffect(QObject* parent = nullptr);

  // The glowing box in the widget's coordinates, its corner radius and shadows.
  void setGlow(const QRectF& box, double radius, std::vector<BoxShadow> shadows);
  const std::vector<BoxShadow>& shadows() const { return shadows_; }
  QRectF box() const { return box_; }

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  struct Cached {
    QImage image;
    QPointF topLeft;
  };

  QRectF box_;
  double radius_ = 0;
  std::vector<BoxShadow> shadows_;
  std::vector<Cached> cache_;
  double cacheDpr_ = 0;
};

}  // namespace orvane
