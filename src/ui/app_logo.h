#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/theme/app_decorations.h"

namespace orvane {

class GlowEffect;

// The app icon as a rounded square, optionally glowing in the theme's accent.
class AppLogo : public QWidget {
  Q_OBJECT
 public:
  explicit AppLogo(double size, bool glow = false, QWidget* parent = nullptr);

  double logoSize() const { return size_; }
  bool glow() const { return glow_; }

  QSize sizeHint() const override;

  // Corner radius for an icon of `size`: 0.22 × size kept within 6..16.
  static double cornerRadius(double size);
  // The glow an icon of `size` casts in `accent`.
  static BoxShadow glowShadow(const QColor& accent, double size);
  // The icon with rounded corners, `size` logical pixels square at pixel ratio `dpr`.
  static QPixmap roundedIcon(double size, double dpr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void syncGlow();

  double size_;
  bool glow_;
  GlowEffect* glowEffect_ = nullptr;
};

}  // namespace orvane
