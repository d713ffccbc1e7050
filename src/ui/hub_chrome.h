#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ui/app_brand_lockup.h"

namespace orvane {

class FocusableTile;

// The brand lockup of the hub's header: logo at `size` with the wordmark beside it.
class HubBrandMark : public AppBrandLockup {
  Q_OBJECT
 public:
  explicit HubBrandMark(double size, QWidget* parent = nullptr);
};

// The permanent accent frame around the hub's live door: a faint accent border of radius 20
// around the tile's content, a 3-pixel accent halo and a deep drop shadow. It is drawn beneath
// `child` (a sibling under every other widget of the same parent, which it follows as the child
// moves, resizes, shows or hides) so that the tile's own focus ring stays on top and the pointer
// never meets it.
class HubTealFocusDecoration : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kRadius = 20;
  static constexpr double kBorderOpacity = 0.6;
  static constexpr double kGlowOpacity = 0.16;
  static constexpr double kGlowSpread = 3;
  static constexpr double kShadowOpacity = 0.3;
  static constexpr double kShadowDrop = 16;
  static constexpr double kShadowBlur = 40;

  explicit HubTealFocusDecoration(FocusableTile* child);

  FocusableTile* child() const { return child_; }
  // The framed area (the tile's content) in the parent's coordinates.
  QRectF frameRect() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  QPointer<FocusableTile> child_;
  QImage shadow_;  // the shadow and halo for the frame's last size and pixel ratio
  QSizeF shadowFor_;
  double shadowDpr_ = 0;
  QColor shadowAccent_;
  QPointF shadowAt_;
};

}  // namespace orvane
