#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ui/auth/auth_icons.h"
#include "ui/icon_ink.h"
#include "ui/kit_icons.h"
#include "ui/svg_icon.h"

using namespace orvane;
using testkit::inkBounds;
using testkit::inkIsColour;

namespace {

QImage blank(int size = 64) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage kitIcon(KitIcon icon, const QRectF& rect, double size, const QColor& color,
               double scale = 1) {
  QImage image = blank();
  QPainter p(&image);
  p.scale(scale, scale);
  paintKitIcon(p, icon, rect, size, color);
  return image;
}

// A child that paints one icon filling itself.
class IconChild : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintKitIcon(p, KitIcon::close, QRectF(rect()), width(), Qt::white);
  }
};

}  // namespace

// A new enum value without its file (or a file left out of the resources) draws nothing.
TEST(SvgIcon, EveryKitIconHasAFileAndDrawsInTheColourAsked) {
  const QColor tint(255, 200, 87);
  for (int i = 0; i <= int(KitIcon::plus); ++i) {
    const QImage image = kitIcon(KitIcon(i), QRectF(0, 0, 64, 64), 48, tint);
    EXPECT_FALSE(inkBounds(image).isEmpty()) << "kit icon " << i;
    EXPECT_TRUE(inkIsColour(image, tint)) << "kit icon " << i;
  }
}

TEST(SvgIcon, EveryAuthIconHasAFile) {
  for (int i = 0; i <= int(AuthIcon::qrScanner); ++i) {
    const QImage image = paintAuthIcon(AuthIcon(i), 24, Qt::white, 2.0).toImage();
    EXPECT_EQ(image.size(), QSize(48, 48)) << "auth icon " << i;
    EXPECT_FALSE(inkBounds(image).isEmpty()) << "auth icon " << i;
  }
}

TEST(SvgIcon, LandsCentredInItsRectAtItsSize) {
  // The close cross spans 6.5..17.5 of the 24-unit grid, plus the pen.
  const QImage image = kitIcon(KitIcon::close, QRectF(8, 4, 48, 48), 24, Qt::white);
  const QRect ink = inkBounds(image);
  EXPECT_NEAR(ink.center().x(), 32, 1);
  EXPECT_NEAR(ink.center().y(), 28, 1);
  EXPECT_NEAR(ink.width(), 13, 1.5);
}

// The painter's own scale (a zoomed view, a high-density screen) scales the icon with it.
TEST(SvgIcon, FollowsThePaintersScale) {
  const QRect plain = inkBounds(kitIcon(KitIcon::close, QRectF(0, 0, 32, 32), 24, Qt::white));
  const QRect doubled =
      inkBounds(kitIcon(KitIcon::close, QRectF(0, 0, 32, 32), 24, Qt::white, 2.0));
  EXPECT_NEAR(doubled.width(), 2 * plain.width(), 2);
  EXPECT_NEAR(doubled.center().x(), 2 * plain.center().x(), 1.5);
}

// A child widget paints into its window's buffer at an offset the painter keeps to itself; the
// icon still lands in the child.
TEST(SvgIcon, LandsInsideAChildWidget) {
  QWidget window;
  window.resize(200, 120);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::black);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* child = new IconChild(&window);
  child->setGeometry(130, 70, 24, 24);
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QRect ink;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) > 100) ink |= QRect(x, y, 1, 1);
  EXPECT_TRUE(QRect(130, 70, 24, 24).contains(ink)) << ink.x() << "," << ink.y();
  EXPECT_FALSE(ink.isEmpty());
}

// A rect that starts between pixels moves the icon by that fraction, as a painted one would.
TEST(SvgIcon, KeepsSubPixelPositions) {
  const QImage whole = kitIcon(KitIcon::close, QRectF(0, 0, 32, 32), 24, Qt::white);
  const QImage half = kitIcon(KitIcon::close, QRectF(0.5, 0, 32, 32), 24, Qt::white);
  const QImage one = kitIcon(KitIcon::close, QRectF(1, 0, 32, 32), 24, Qt::white);
  EXPECT_EQ(inkBounds(one).translated(-1, 0), inkBounds(whole));
  EXPECT_NE(half, whole);
  EXPECT_NE(half, one);
}

TEST(SvgIcon, RepeatedRequestsShareOneRender) {
  const QString path = kitIconPath(KitIcon::star);
  const QPixmap a = svgIconPixmap(path, 20, Qt::white, 1.0);
  const QPixmap b = svgIconPixmap(path, 20, Qt::white, 1.0);
  const QPixmap red = svgIconPixmap(path, 20, Qt::red, 1.0);
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_NE(a.cacheKey(), red.cacheKey());
  EXPECT_TRUE(inkIsColour(red.toImage(), Qt::red));
}
