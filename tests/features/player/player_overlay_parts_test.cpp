#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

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
