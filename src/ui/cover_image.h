#pragma once

#include <QString>

#include "ui/images/network_image.h"

namespace orvane {

// A network picture that fills its box with `fit`, decoded as wide as the box times the pixel
// ratio (64..720; 360 × ratio when the box has no width yet). A blank address, a picture still
// loading and one that failed all show the same flat dark fill.
class CoverImage : public NetworkImage {
  Q_OBJECT

 public:
  CoverImage(const QString& url, ImageFit fit = ImageFit::cover, QWidget* parent = nullptr);
};

}  // namespace orvane
