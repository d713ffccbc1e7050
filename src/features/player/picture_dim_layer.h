#pragma once

#include <QWidget>

namespace orvane {

// The application's own brightness over a picture: black, as opaque as the level is low, and
// hidden at full brightness. The full-screen player and the mini player card both lay it over
// the session's video, so the card keeps the level the viewer chose. Pointer events pass through.
class PictureDimLayer : public QWidget {
 public:
  explicit PictureDimLayer(QWidget* parent = nullptr);

  // 0.05..1 as the player keeps it; values outside 0..1 are clamped.
  void setLevel(double brightness);
  // The black's opacity now drawn, 0..255.
  int alpha() const { return alpha_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int alpha_ = 0;
};

}  // namespace orvane
