/*
 * Paints every value of the player, shell and speed icon sets at size 40 in one tint and checks
 * that each leaves ink and that the ink is that tint. Each loop runs from 0 to the set's last
 * enumerator, so it relies on the values being numbered contiguously from 0.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "features/live/shell_icons.h"
#include "features/player/player_icons.h"
#include "features/settings/speed_icons.h"
#include "ui/icon_ink.h"

using namespace orvane;
using testkit::inkBounds;
using testkit::inkIsColour;

// Each icon set of the screens has a file for every value and draws it in the colour asked.
TEST(FeatureIcons, EveryIconHasAFileAndDrawsInTheColourAsked) {
  const QColor tint(77, 163, 255);
  for (int i = 0; i <= int(PlayerIcon::history); ++i) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Player icons draw through a painter into a 48 by 48 transparent image; the other sets return
    // pixmaps that are converted to images.
    paintPlayerIcon(p, PlayerIcon(i), QRectF(0, 0, 48, 48), 40, tint);
    p.end();
    EXPECT_FALSE(inkBounds(image).isEmpty()) << "player icon " << i;
    EXPECT_TRUE(inkIsColour(image, tint)) << "player icon " << i;
  }
  for (int i = 0; i <= int(ShellIcon::close); ++i) {
    const QImage image = paintShellIcon(ShellIcon(i), 40, tint).toImage();
    EXPECT_FALSE(inkBounds(image).isEmpty()) << "shell icon " << i;
    EXPECT_TRUE(inkIsColour(image, tint)) << "shell icon " << i;
  }
  for (int i = 0; i <= int(SpeedIcon::speed); ++i) {
    const QImage image = paintSpeedIcon(SpeedIcon(i), 40, tint).toImage();
    EXPECT_FALSE(inkBounds(image).isEmpty()) << "speed icon " << i;
    EXPECT_TRUE(inkIsColour(image, tint)) << "speed icon " << i;
  }
}
