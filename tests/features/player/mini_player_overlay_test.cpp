#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "features/player/mini_player_overlay.h"
#include "features/player/picture_dim_layer.h"
#include "player/playback_fixture.h"
#include "ui/choice_picker.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focusable_tile.h"
#include "ui/routing/app_router.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// The overlay around a plain page in a window of its own, over a session on scripted engines,
// with a router whose "/player" route records how it was opened.
class MiniPlayerOverlayTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    router.addRoute(QStringLiteral("/home"), [](const RouteContext&) { return new QWidget(); });
    router.addRoute(QStringLiteral("/player"), [this](const RouteContext& c) {
      pushedArgs << *c.extraAs<PlayerArgs>();
      return new QWidget();
    });
    router.go(QStringLiteral("/home"));
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    window->layout()->setContentsMargins(0, 0, 0, 0);
    content = new QWidget();
    content->setFocusPolicy(Qt::StrongFocus);
    overlay = new MiniPlayerOverlay(content, {*playback, router, clock_});
    window->layout()->addWidget(overlay);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    settle();
    PlaybackTest::TearDown();
  }

  void minimise(const QString& title = QStringLiteral("Kanal 1")) {
    if (!playback->state().args) {
      MediaItem item = mediaItem(QStringLiteral("c1"), ContentType::live);
      item.name = title;
      playback->acquire(argsFor(item));
      playback->updateSessionMeta(argsFor(item), title);
    }
    playback->shrinkToMini();
    settle();
  }
  QWidget* card() const { return overlay->card(); }
  QRect cardRect() const { return card() ? card()->geometry() : QRect(); }
  QWidget* node(const char* mark) const {
    for (QWidget* w : card()->findChildren<QWidget*>())
      if (focusMark(w) == QLatin1String(mark)) return w;
    return nullptr;
  }
  QWidget* videoArea() const { return card()->findChild<QWidget*>(QStringLiteral("miniVideoArea")); }

  // A pan over the video area by these steps, with the button held, then the release.
  void pan(const QList<QPoint>& steps) {
    QWidget* area = videoArea();
    // Screen positions, as a real pointer reports them while the card moves under it.
    QPoint at = area->mapToGlobal(area->rect().center());
    const auto send = [area](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
      // Where the toolkit's own synthetic moves (the card moving under it) find the pointer.
      QCursor::setPos(global);
      QMouseEvent event(type, QPointF(area->mapFromGlobal(global)), QPointF(global),
                        Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(area, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (const QPoint& step : steps) {
      at += step;
      send(QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
  }

  AppRouter router;
  std::unique_ptr<QWidget> window;
  QWidget* content = nullptr;
  MiniPlayerOverlay* overlay = nullptr;
  QList<PlayerArgs> pushedArgs;
};

TEST_F(MiniPlayerOverlayTest, TheCardShowsTheSessionsOwnViewWhileMiniOnly) {
  EXPECT_EQ(card(), nullptr);
  playback->acquire(argsFor(mediaItem(QStringLiteral("c1"), ContentType::live)));
  settle();
  EXPECT_EQ(card(), nullptr);
  minimise();
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(card()->objectName(), QStringLiteral("mini-player-card"));
  EXPECT_EQ(cardRect(), QRect(666, 444, 320, 218));
  // The full-screen player's view, moved into the card: nothing is reopened.
  QWidget* view = playback->videoController()->view();
  EXPECT_TRUE(videoArea()->isAncestorOf(view));
  EXPECT_EQ(playback->player(), engines.value(0).data());
  for (const char* mark : {kFocusMarkMiniClose, kFocusMarkMiniPause, kFocusMarkMiniExpand})
    EXPECT_NE(node(mark), nullptr) << mark;

  // Stopping ends the card and hands the view back before it goes.
  QPointer<QWidget> gone = card();
  runTask(playback->stop());
  settle();
  EXPECT_EQ(card(), nullptr);
  EXPECT_FALSE(gone);
}

TEST_F(MiniPlayerOverlayTest, DraggingPastEightMovesTheCardAndTheReleaseStoresIt) {
  minimise();
  ASSERT_NE(card(), nullptr);
  pan({{3, 0}, {3, 0}});
  EXPECT_EQ(cardRect().topLeft(), QPoint(666, 444));
  EXPECT_TRUE(playback->state().miniOffset.isNull());
  // The crossing update (total 9) and every later one move the card; earlier ones do not.
  // (Rightwards the card would stop at 8 from the window's edge.)
  pan({{-4, 0}, {5, 0}, {-10, 0}, {-30, -40}});
  EXPECT_EQ(cardRect().topLeft(), QPoint(666 - 10 - 30, 444 - 40));
  EXPECT_EQ(playback->state().miniOffset, QPointF(626, 404));

  // Closed and shown again without a resize: the dragged place holds.
  runTask(playback->stop());
  minimise();
  EXPECT_EQ(cardRect().topLeft(), QPoint(626, 404));

  // A resize puts it back at the default place of the new size.
  window->resize(1200, 800);
  settle();
  EXPECT_EQ(cardRect(), QRect(1200 - 320 - 14, 800 - 180 - 76, 320, 218));
  EXPECT_TRUE(playback->state().miniOffset.isNull());

  // Windows too small for the bounds keep the card at their start.
  window->resize(120, 90);
  settle();
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(cardRect().topLeft(), QPoint(8, 8));
  EXPECT_EQ(cardRect().width(), 180);
}

TEST_F(MiniPlayerOverlayTest, BackOnACardButtonClosesItAndElsewhereItPassesOn) {
  minimise();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  content->setFocus();
  QTest::keyClick(content, Qt::Key_Escape);
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::mini);

  // From play/pause or expand, Back first shows the close button's ring; only there it closes.
  QWidget* close = node(kFocusMarkMiniClose);
  for (const char* mark : {kFocusMarkMiniPause, kFocusMarkMiniExpand}) {
    SCOPED_TRACE(mark);
    QWidget* button = node(mark);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Escape);
    settle();
    EXPECT_EQ(playback->mode(), PlaybackMode::mini);
    EXPECT_EQ(QApplication::focusWidget(), close);
    EXPECT_TRUE(static_cast<FocusableTile*>(close)->isFocusHighlighted());
  }
  close->setFocus();
  ASSERT_TRUE(isMiniPlayerFocus(QApplication::focusWidget()));
  QTest::keyClick(close, Qt::Key_Escape);
  ASSERT_TRUE(testkit::spinUntil([&] { return playback->mode() == PlaybackMode::idle; }));
  EXPECT_EQ(playback->player(), nullptr);
}

// The card keeps the brightness the viewer chose in the full-screen player, and follows a change
// while it shows; a session without a chosen level shows the picture as it is.
TEST_F(MiniPlayerOverlayTest, TheCardKeepsTheSessionsBrightness) {
  minimise();
  const auto dimLayer = [&] {
    return static_cast<PictureDimLayer*>(
        videoArea()->findChild<QWidget*>(QStringLiteral("pictureDim")));
  };
  auto* dim = dimLayer();
  ASSERT_NE(dim, nullptr);
  EXPECT_FALSE(dim->isVisible());
  playback->setAppBrightness(0.4);
  settle();
  EXPECT_TRUE(dim->isVisible());
  EXPECT_EQ(dim->alpha(), 153);
  EXPECT_EQ(dim->geometry(), videoArea()->rect());

  // A new card (closed and minimised again, the level kept by the session) starts dimmed.
  playback->expandToFullscreen();
  settle();
  ASSERT_EQ(card(), nullptr);
  minimise();
  dim = dimLayer();
  ASSERT_NE(dim, nullptr);
  EXPECT_TRUE(dim->isVisible());
  EXPECT_EQ(dim->alpha(), 153);
  // Above the session's view, which the card took into its video area.
  const QList<QObject*> order = videoArea()->children();
  EXPECT_EQ(order.last(), dim);
}

// The brightest pixel of `image` inside `area`.
int miniCardBrightest(const QImage& image, const QRect& area) {
  int most = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      most = std::max(most, QColor(image.pixel(x, y)).lightness());
  return most;
}

// A dialog or sheet dims the card as it dims the page, whether the card showed first or came
// while the layer was open; the card's place among the window's layers comes back when it
// closes.
TEST_F(MiniPlayerOverlayTest, AnOpenDialogOrSheetDimsTheCardToo) {
  for (const bool cardFirst : {true, false}) {
    SCOPED_TRACE(cardFirst ? "card first" : "sheet first");
    runTask(playback->stop());
    settle();
    if (cardFirst) minimise();
    auto* sheet = new ChoiceSheet(content, QStringLiteral("Sheet"), {{QStringLiteral("One")}});
    settle();
    if (!cardFirst) minimise();
    ASSERT_NE(card(), nullptr);
    // Beside the sheet's own card, where only its backdrop lies over the mini player.
    const QRect beside = cardRect().intersected(QRect(840, 0, 160, 700));
    ASSERT_FALSE(beside.isEmpty());
    const QObjectList layers = window->children();
    EXPECT_LT(layers.indexOf(card()), layers.indexOf(sheet));
    const int dimmed = miniCardBrightest(window->grab().toImage(), beside);
    sheet->finish(-1);
    settle();
    const int bright = miniCardBrightest(window->grab().toImage(), beside);
    EXPECT_GT(bright, 150);
    EXPECT_LT(dimmed, bright * 6 / 10);
  }
}

// In a compact window a control wider than the room beside the card and taller than the room
// above and below it takes the keys: the card folds to its title bar off the control, its
// buttons still there, and unfolds once the keys go where the whole card leaves room.
TEST_F(MiniPlayerOverlayTest, TheCardFoldsToItsTitleBarOffAControlNoPlaceLeavesClear) {
  const auto control = [this](QRect geometry) {
    auto* w = new QWidget(content);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setGeometry(geometry);
    w->show();
    return w;
  };
  QWidget* wide = control({20, 150, 520, 90});
  QWidget* small = control({20, 20, 100, 40});
  window->resize(560, 420);
  minimise();
  ASSERT_NE(card(), nullptr);
  const QRect home = cardRect();
  ASSERT_EQ(home.height(), 183);

  wide->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(testkit::spinUntil([&] { return cardRect().height() < home.height(); }));
  EXPECT_EQ(cardRect(), QRect(home.left(), home.bottom() + 1 - 38, home.width(), 38));
  EXPECT_FALSE(cardRect().intersects(wide->geometry()));
  EXPECT_FALSE(videoArea()->isVisible());
  for (const char* mark : {kFocusMarkMiniClose, kFocusMarkMiniPause, kFocusMarkMiniExpand}) {
    QWidget* button = node(mark);
    ASSERT_NE(button, nullptr) << mark;
    EXPECT_TRUE(button->isVisible()) << mark;
    EXPECT_TRUE(card()->rect().contains(button->geometry())) << mark;
  }
  // The keys in the folded card leave it as it is.
  node(kFocusMarkMiniClose)->setFocus(Qt::OtherFocusReason);
  settle();
  EXPECT_EQ(cardRect().height(), 38);

  small->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(testkit::spinUntil([&] { return cardRect() == home; }));
  EXPECT_TRUE(videoArea()->isVisible());
  EXPECT_TRUE(videoArea()->isAncestorOf(playback->videoController()->view()));
}

TEST_F(MiniPlayerOverlayTest, PlayPauseTogglesTheEngine) {
  minimise();
  runTask(engine().play());
  QTest::mouseClick(node(kFocusMarkMiniPause), Qt::LeftButton);
  settle();
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(playback->state().playing);
}

TEST_F(MiniPlayerOverlayTest, ExpandPushesThePlayerUnlessItIsAlreadyThere) {
  minimise(QStringLiteral("Kanal 7"));
  runTask(engine().pause());
  QTest::mouseClick(node(kFocusMarkMiniExpand), Qt::LeftButton);
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::fullscreen);
  EXPECT_EQ(card(), nullptr);
  ASSERT_EQ(pushedArgs.size(), 1);
  EXPECT_EQ(pushedArgs[0].title, QStringLiteral("Kanal 7"));
  EXPECT_EQ(router.currentLocation(), QStringLiteral("/player"));
  EXPECT_TRUE(engine().isPlaying());
  clock_.advance(100ms);

  // Shrunk while the player route is still current: expanding only switches the mode.
  playback->shrinkToMini();
  settle();
  ASSERT_NE(card(), nullptr);
  QTest::mouseClick(videoArea(), Qt::LeftButton);
  settle();
  EXPECT_EQ(playback->mode(), PlaybackMode::fullscreen);
  EXPECT_EQ(pushedArgs.size(), 1);
}

TEST_F(MiniPlayerOverlayTest, ExpandWithoutArgumentsDoesNothing) {
  runTask(overlay->expandToPlayer());
  EXPECT_TRUE(pushedArgs.isEmpty());
  EXPECT_EQ(playback->mode(), PlaybackMode::idle);
}

}  // namespace
