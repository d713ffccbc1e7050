#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "features/player/player_overlay_parts.h"
#include "ui/kit_parts.h"

using namespace orvane;

// An engine message can run to several lines in a narrow error panel; each line needs its room.
TEST(OverlayTextWrap, AWrappedTextGetsTheHeightOfAllItsLines) {
  QWidget panel;
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new OverlayText(kitFont(18, QFont::Bold), Qt::white, &panel);
  title->setWrap(true);
  title->setText(QStringLiteral("Playback failed"));
  auto* text = new OverlayText(kitFont(13, QFont::Medium), Qt::white, &panel);
  text->setWrap(true);
  text->setText(QStringLiteral(
      "libva: vaGetDriverNameByIndex() failed with unknown libva error, driver_name = (null)"));
  column->addWidget(title);
  column->addWidget(text);
  const int width = 220;
  const int lines = text->heightForWidth(width);
  ASSERT_GT(lines, text->sizeHint().height());  // the fixture must wrap
  panel.setGeometry(0, 0, width, column->totalHeightForWidth(width));
  column->activate();
  EXPECT_GE(text->height(), lines);
  EXPECT_GE(text->y(), title->geometry().bottom());
}

// A panel copied from the one drawn once per look matches the panel filled shape by shape, at any
// width, height, radius and border, on a window's pixels and at twice their density.
TEST(OverlayPanel, TheCopiedPanelMatchesTheShapesDrawnInPlace) {
  struct Case {
    QRect rect;
    double radius;
    QColor border;
    double borderWidth;
    int dpr;
  };
  const Case cases[] = {
      {QRect(10, 8, 420, 64), 12, QColor(255, 255, 255, 40), 1, 1},  // the zap box
      {QRect(7, 5, 61, 59), 16, QColor(0, 170, 255, 140), 1, 1},     // barely big enough
      {QRect(5, 6, 48, 320), 18, QColor(255, 255, 255, 36), 1, 1},   // a level rail, narrower
                                                                     // than the copy's middle
      {QRect(12, 9, 300, 180), 22, QColor(), 1, 1},                  // no border
      {QRect(6, 4, 240, 90), 12, QColor(255, 120, 0, 200), 2, 2},    // twice the density
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.width());
    const auto draw = [&](auto paint) {
      QImage image(QSize(c.rect.right() + 20, c.rect.bottom() + 20) * c.dpr,
                   QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.dpr);
      image.fill(QColor(40, 90, 60));
      QPainter p(&image);
      paint(p);
      return image;
    };
    const QImage copied =
        draw([&](QPainter& p) { paintOverlayPanel(p, c.rect, c.radius, c.border, c.borderWidth); });
    const QImage shapes = draw([&](QPainter& p) {
      paintOverlayPanelShapes(p, c.rect, c.radius, c.border, c.borderWidth);
    });
    int worst = 0;
    for (int y = 0; y < copied.height(); ++y) {
      for (int x = 0; x < copied.width(); ++x) {
        const QRgb a = copied.pixel(x, y);
        const QRgb b = shapes.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    }
    // Blending the layers once into the copy and once onto the page rounds a little differently.
    EXPECT_LE(worst, 2);
  }
}
