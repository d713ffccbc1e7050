/*
 * Tests the notifications screen over a history fixture: saved unfinished watches become resume
 * items in an inbox provider, and the screen built on it is checked for its tiles, its subtitle,
 * its read marks, dismissal by key and by drag, its empty view and how each item kind opens. The
 * fixture builds the inbox and its unread count in SetUp and tears them down in reverse order,
 * after the window that owns the screen. Each screen gets an opener that records URLs in
 * `opened_`, so tests can see which links left the app.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "features/history/history_fixture.h"
#include "features/notifications/notifications_screen.h"
#include "state/notifications/inbox_ack_controller.h"
#include "state/notifications/inbox_items_provider.h"
#include "state/playlist_alerts/playlist_alert_controller.h"
#include "state/l10n_provider.h"
#include "ui/focus/focusable_tile.h"
#include "ui/state_views.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;
using testkit::spinUntil;

namespace {

// Adds to the history fixture an inbox built from the scope's state and an unread counter over it;
// both live only between SetUp and TearDown.
class NotificationsScreenTest : public HistoryFlowTest {
 protected:
  void SetUp() override {
    HistoryFlowTest::SetUp();
    StateScope& s = *scope_;
    // The inbox over the app's state, without the packaged changelog, so it can be empty.
    items_ = std::make_unique<InboxItemsProvider>(InboxItemsProvider::Inputs{
        .ack = s.inboxAck(),
        .history = s.history(),
        .alerts = s.playlistAlerts(),
        .remoteConfig = s.remoteAppConfig(),
        .locale = s.locale(),
        .translations = maps(),
        .hideAdult = s.hideAdult(),
        .lockAdult = s.lockAdult(),
        .lockedCategories = s.lockedCategories(),
        .catalog = s.catalog(),
        .changelog = {},
        .appBuild = 120,
    });
    // The unread counter reads `*items_`, so it is made after the inbox here and reset before it
    // in TearDown.
    unread_ = std::make_unique<InboxUnreadProvider>(*items_);
  }

  // The window goes first because it owns the screen, which holds references to the inbox; then
  // the counter, which refers to the inbox, and only then the inbox itself.
  void TearDown() override {
    window_.reset();
    unread_.reset();
    items_.reset();
    HistoryFlowTest::TearDown();
  }

  NotificationsScreen* makeScreen() {
    // Parented to `window_`, so the window's reset in TearDown deletes it; tests keep only the raw
    // pointer.
    auto* screen = new NotificationsScreen(
        {scope_->l10n(), *items_, scope_->inboxAck(), resumeDeps(),
         [this](const QUrl& url) {
           // Records each URL the screen hands out and reports it opened, so a case's `opened`
           // list is exactly what passed the screen's own checks.
           opened_ << url.toString();
           return true;
         }},
        window_.get());
    screen->resize(window_->size());
    screen->show();
    return screen;
  }

  // Saves `count` VOD entries named vod_0, vod_1 and so on, each at 120 000 ms of 2 400 000, so
  // each one is unfinished and should show as a resume item.
  void saveUnfinished(int count) {
    QList<WatchProgress> entries;
    for (int i = 0; i < count; ++i)
      entries << entry(QStringLiteral("vod_%1").arg(i), ContentType::vod, i, 120'000, 2'400'000);
    saveAll(entries);
  }

  // Every item made here has the id "x"; the cases that use it only vary the kind and the action
  // URL.
  static InboxItem itemOf(InboxKind kind, std::optional<QString> url = std::nullopt) {
    InboxItem item;
    item.id = QStringLiteral("x");
    item.kind = kind;
    item.actionUrl = std::move(url);
    return item;
  }

  std::unique_ptr<InboxItemsProvider> items_;
  std::unique_ptr<InboxUnreadProvider> unread_;
  QStringList opened_;
};

TEST_F(NotificationsScreenTest, ShownItemsAreUnreadForOneFrameThenRead) {
  saveUnfinished(3);
  ASSERT_EQ(unread_->state(), 3);
  NotificationsScreen* screen = makeScreen();
  EXPECT_EQ(screen->tiles().size(), 3);
  EXPECT_EQ(screen->subtitle(), QStringLiteral("3"));
  EXPECT_EQ(unread_->state(), 3);  // still unread in the first frame
  // Spins the event loop until the read marks land, which happens after the first frame; the tiles
  // stay after they are read.
  ASSERT_TRUE(spinUntil([&] { return unread_->state() == 0; }));
  EXPECT_EQ(screen->tiles().size(), 3);

  // A new item while the page is open is read at once.
  clock_.advance(std::chrono::seconds(30));
  runTask(history().save(entry(QStringLiteral("vod_new"), ContentType::vod, 9, 60'000, 600'000)));
  // The new entry adds a fourth tile without reopening the screen.
  EXPECT_EQ(screen->tiles().size(), 4);
  ASSERT_TRUE(spinUntil([&] { return unread_->state() == 0; }));
}

TEST_F(NotificationsScreenTest, EmptyInboxOffersTheHistoryByPush) {
  NotificationsScreen* screen = makeScreen();
  EXPECT_EQ(screen->subtitle(), QStringLiteral("notifications_empty_hint"));
  auto* empty = qobject_cast<EmptyView*>(screen->emptyView());
  ASSERT_NE(empty, nullptr);
  // Return on the empty view's action tile pushes the history route: two locations on the stack,
  // not a replacement.
  QTest::keyClick(empty->actionTile(), Qt::Key_Return);
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/history"));
  EXPECT_EQ(router_.stackLocations().size(), 2);
}

TEST_F(NotificationsScreenTest, ResumeItemsDismissByDeleteOthersCannot) {
  saveUnfinished(2);
  NotificationsScreen* screen = makeScreen();
  ASSERT_EQ(screen->tiles().size(), 2);
  FocusableTile* first = screen->tiles()[0];
  const QString firstId = first->property("inboxId").toString();
  first->setFocus();
  // Delete on the focused resume tile dismisses it; the list rebuild comes later, hence the spin
  // for one tile.
  QTest::keyClick(first, Qt::Key_Delete);
  ASSERT_TRUE(spinUntil([&] { return screen->tiles().size() == 1; }));
  EXPECT_NE(screen->tiles()[0]->property("inboxId").toString(), firstId);
  EXPECT_EQ(scope_->inboxAck().state().dismissed().size(), 1);

  // Store, update and playlist items are not dismissible: the dismissed set stays at the one
  // resume item.
  for (InboxKind kind : {InboxKind::store, InboxKind::update, InboxKind::playlist}) {
    runTask(screen->dismiss(itemOf(kind)));
    EXPECT_EQ(scope_->inboxAck().state().dismissed().size(), 1);
  }
}

// Dismissing rebuilds the list, which takes the dragged tile with it: the drag's own handling of
// the tile ends first.
TEST_F(NotificationsScreenTest, AResumeItemDraggedTowardsTheStartIsDismissed) {
  saveUnfinished(2);
  NotificationsScreen* screen = makeScreen();
  ASSERT_EQ(screen->tiles().size(), 2);
  FocusableTile* tile = screen->tiles()[0];
  const QString id = tile->property("inboxId").toString();
  const QPoint from = tile->rect().center();
  // Drags leftwards by 60% of the list's width, from the tile's centre.
  const QPoint to = from - QPoint(int(tile->parentWidget()->width() * 0.6), 0);
  const auto send = [tile](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, tile->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(tile, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // Six moves in equal steps: at i = 3 the pointer is halfway, at i = 6 it reaches `to`.
  for (int i = 1; i <= 6; ++i) send(QEvent::MouseMove, from + (to - from) * i / 6, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  ASSERT_TRUE(spinUntil([&] { return screen->tiles().size() == 1; }));
  EXPECT_NE(screen->tiles()[0]->property("inboxId").toString(), id);
  EXPECT_EQ(scope_->inboxAck().state().dismissed().size(), 1);
}

TEST_F(NotificationsScreenTest, OpeningByKind) {
  NotificationsScreen* screen = makeScreen();
  struct Case {
    InboxItem item;
    QStringList opened;
  } cases[] = {
      {itemOf(InboxKind::store, QStringLiteral("")), {}},
      {itemOf(InboxKind::store, QStringLiteral("file:///tmp/setup.exe")), {}},
      {itemOf(InboxKind::store, QStringLiteral("javascript:alert(1)")), {}},
      {itemOf(InboxKind::store, QStringLiteral("https://127.0.0.1/get")),
       {QStringLiteral("https://127.0.0.1/get")}},
      {itemOf(InboxKind::update), {}},
  };
  for (const Case& c : cases) {
    opened_.clear();
    runTask(screen->open(c.item));
    EXPECT_EQ(opened_, c.opened);
    EXPECT_EQ(router_.currentLocation(), QStringLiteral("/start"));
  }
  // A playlist item replaces the stack with live TV.
  router_.push(QStringLiteral("/history"));
  runTask(screen->open(itemOf(InboxKind::playlist)));
  EXPECT_EQ(router_.stackLocations(), QStringList{QStringLiteral("/live")});

  // A resume item plays its entry at its position.
  WatchProgress e = entry(QStringLiteral("vod_3"), ContentType::vod, 1, 200'000, 600'000);
  InboxItem resume = itemOf(InboxKind::resume);
  resume.progress = e;
  // Playing a resume item takes longer than the default wait, hence the longer timeout.
  runTask(screen->open(resume), orvane::testkit::kLongWait);
  ASSERT_TRUE(playerArgs_.has_value());
  // The player starts at the entry's saved position, 200 000 ms.
  EXPECT_EQ(playerArgs_->startPositionMs, 200'000);
}

}  // namespace
