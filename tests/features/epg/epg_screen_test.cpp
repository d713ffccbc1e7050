/*
 * Widget tests for the EPG screen, built on the saved-screen fixture with its gate, router, window
 * and recorded player arguments. makeScreen gives EpgScreenState fixed inputs. Every day load
 * returns three one-hour programmes around now (one past, one current, one upcoming), and catch-up
 * addresses come from whichever catchUpUrl_ function is set. The tests drive the screen with keys
 * and check key order along a row, the PIN flow on a locked channel, the guide appearing when
 * switched on, description clamping and the painted focus ring.
 */
#include "features/epg/epg_screen.h"

#include <QLineEdit>

#include "storage/profile_store.h"
#include "features/favorites/saved_screen_fixture.h"
#include "features/navigation/pin_dialog_script.h"
#include "state/dead_streams_controller.h"
#include "state/flag_provider.h"
#include "state/setting_controllers.h"
#include "ui/adaptive_text_field.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Starts fall ten minutes before now-2h, now and now+2h, and each lasts an hour. Slot -2 ended 70
// minutes ago, Slot 0 began ten minutes ago, and Slot 2 starts in 110 minutes.
QCoro::Task<QList<EpgProgram>> programmesAround(DateTime now, std::optional<QString> description) {
  QList<EpgProgram> day;
  for (int hour : {-2, 0, 2}) {
    EpgProgram p;
    p.title = QStringLiteral("Slot %1").arg(hour);
    p.start = now.addSeconds(hour * 3600 - 600);
    p.end = p.start.addSeconds(3600);
    p.description = description;
    day.append(p);
  }
  co_return day;
}

// Canned catch-up answers: an address, none, or a thrown error. The co_return after the throw only
// makes the function a coroutine.
QCoro::Task<std::optional<QString>> replayUrl() {
  co_return QStringLiteral("http://127.0.0.1:9/timeshift/u/p/60/x/1.ts");
}

QCoro::Task<std::optional<QString>> noReplayUrl() { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> failingReplayUrl() {
  throw std::runtime_error("no archive answer");
  co_return std::nullopt;
}

class EpgScreenTest : public SavedScreenTest {
 protected:
  // loadDay ignores the channel and the day, so every day shows the same three slots; each call
  // builds and shows a new screen.
  EpgScreen* makeScreen() {
    StateScope& s = *scope_;
    EpgScreenState::Inputs state{
        .catalog = s.catalog(),
        .filters = s.contentFilters(),
        .settings = s.appSettings(),
        .l10n = s.l10n(),
        .storage = storage_,
        .clock = clock_,
        .loadDay = [this](MediaItem,
                          DateTime) { return programmesAround(clock_.now(), description_); },
        .catchUpUrl = [this](MediaItem, int, DateTime) { return catchUpUrl_(); },
        .unlock = nullptr,
        .pushPlayer = nullptr,
    };
    auto* screen = new EpgScreen(EpgScreen::Inputs{std::move(state), *gate_, router_});
    show(screen);
    return screen;
  }

  // The lambda in makeScreen calls this when a URL is requested, so swapping it before makeScreen
  // changes the answer.
  std::function<QCoro::Task<std::optional<QString>>()> catchUpUrl_ = replayUrl;

  // The programme rows shown now (rows of a rebuilt pane linger until deleted).
  static QList<FocusableTile*> shownRows(EpgScreen* screen) {
    // findChildren matches the objectName epgProgrammeRow, and only visible rows are kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<FocusableTile*> rows;
    for (FocusableTile* row :
         screen->findChildren<FocusableTile*>(QStringLiteral("epgProgrammeRow")))
      if (row->isVisible()) rows.append(row);
    return rows;
  }
  // The description given to every programme; unset means none.
  std::optional<QString> description_;

  // A row's key stops from left to right: the row, then the tiles of its catch-up and play buttons
  // where present, so a row without catch-up has two.
  static QList<QWidget*> stopsOf(FocusableTile* row) {
    QList<QWidget*> stops{row};
    for (const char* name : {"epgCatchUp", "epgPlay"})
      if (auto* button = row->findChild<HubIconButton*>(QLatin1String(name)))
        stops.append(button->tile());
    return stops;
  }
};

}  // namespace

// The day reads month then day in English and day then month in Turkish; the time is 24-hour in
// both.
TEST(EpgScreenTexts, TheDayFollowsTheLanguagesOrder) {
  const DateTime day = DateTime::local(2026, 12, 15, 21, 5);
  const std::pair<QLocale, QString> cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("Dec 15")},
      {QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("15 Ara")},
  };
  for (const auto& [locale, text] : cases) {
    EXPECT_EQ(EpgScreen::dayText(day, locale), text) << locale.name().toStdString();
    EXPECT_EQ(EpgScreen::timeText(day, locale), QStringLiteral("21:05")) << locale.name().toStdString();
  }
}

TEST_F(EpgScreenTest, KeysReachTheListThenEveryButtonOfAProgrammeRow) {
  CatalogSnapshot catalog;
  MediaItem archive = item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal Bir"));
  archive.streamId = QStringLiteral("1");
  archive.tvArchive = true;
  catalog.liveStreams.append(archive);
  loadCatalog(catalog);
  EpgScreen* screen = makeScreen();
  // The first row holds the focus once the page shows.
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->channelList()->hasFocus(); }));
  QTest::keyClick(screen->channelList(), Qt::Key_Return);
  // Return on the channel opens its programmes, and the three slots appear once the load ends.
  ASSERT_TRUE(testkit::spinUntil([&] { return shownRows(screen).size() == 3; }));
  const QList<FocusableTile*> rows = shownRows(screen);

  // A past programme: row, catch-up, play and back; the current one and the one still to come
  // have no catch-up.
  const QList<QWidget*> past = stopsOf(rows[0]);
  ASSERT_EQ(past.size(), 3);
  EXPECT_EQ(stopsOf(rows[1]).size(), 2);
  EXPECT_EQ(stopsOf(rows[2]).size(), 2);
  past[0]->setFocus();
  // Right walks row → catch-up → play, and Left walks back to the row.
  for (int i : {1, 2}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), past[i]) << i;
  }
  for (int i : {1, 0}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), past[i]) << i;
  }
  const QList<QWidget*> current = stopsOf(rows[1]);
  current[0]->setFocus();
  // On the current row, Right goes straight to play.
  QTest::keyClick(current[0], Qt::Key_Right);
  EXPECT_EQ(QApplication::focusWidget(), current[1]);

  // The catch-up button plays the programme from the archive.
  past[1]->setFocus();
  QTest::keyClick(past[1], Qt::Key_Return);
  ASSERT_TRUE(testkit::spinUntil([&] { return playerArgs_.has_value(); }));
  EXPECT_TRUE(playerArgs_->catchUp);
  EXPECT_EQ(playerArgs_->title, QStringLiteral("Slot -2"));
}

// A catch-up of a locked channel that cannot start after the right PIN (no address, or making it
// fails) leaves the channel locked: the next try asks for the PIN again.
TEST_F(EpgScreenTest, ACatchUpThatCannotStartLeavesLockedContentLocked) {
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  CatalogSnapshot catalog;
  MediaItem archive = item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal Bir"));
  archive.streamId = QStringLiteral("1");
  archive.tvArchive = true;
  catalog.liveStreams.append(archive);
  loadCatalog(catalog);
  // Locking c1 makes the catch-up go through the PIN dialog.
  runTask(scope_->lockedChannels().setIds({QStringLiteral("c1")}));
  const std::pair<const char*, std::function<QCoro::Task<std::optional<QString>>()>> ways[] = {
      {"no catch-up address", noReplayUrl},
      {"making the address fails", failingReplayUrl},
  };
  for (const auto& [name, url] : ways) {
    SCOPED_TRACE(name);
    catchUpUrl_ = url;
    // A fresh screen for each case, deleted at the end of the loop.
    EpgScreen* screen = makeScreen();
    ASSERT_TRUE(testkit::spinUntil([&] { return screen->channelList()->hasFocus(); }));
    QTest::keyClick(screen->channelList(), Qt::Key_Return);
    ASSERT_TRUE(testkit::spinUntil([&] { return shownRows(screen).size() == 3; }));
    bool wasUnlocked = false;
    // Records whether the gate opened at any point, since it may close again before the wait
    // looks.
    QMetaObject::Connection watch =
        QObject::connect(&scope_->parentalUnlocked(), &FlagProvider::flagChanged,
                         [&wasUnlocked](bool on) { wasUnlocked = wasUnlocked || on; });
    // Answers the next PIN dialog with the right PIN.
    PinDialogScript script(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
    QWidget* catchUp = stopsOf(shownRows(screen)[0])[1];
    catchUp->setFocus();
    QTest::keyClick(catchUp, Qt::Key_Return);
    // Waits for the unlock and for the dialog to be gone, flushing deferred deletes so that a
    // closed dialog is not found.
    ASSERT_TRUE(testkit::spinUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return wasUnlocked && !window_->findChild<PinDialog*>();
    }));
    // A short spin gives a late player push time to arrive before the checks.
    testkit::spin(30);
    QObject::disconnect(watch);
    EXPECT_FALSE(playerArgs_.has_value());
    EXPECT_FALSE(scope_->parentalUnlocked().state());
    // The next unlock must ask for the PIN again (one enter_pin dialog), which this script
    // cancels.
    PinDialogScript next(window_.get(), {{QString(), Close::CancelButton}});
    EXPECT_FALSE(runTask(ensureContentUnlocked(window_.get(), *gate_, archive)));
    EXPECT_EQ(next.titles, QStringList{QStringLiteral("enter_pin")});
    delete screen;
  }
}

TEST_F(EpgScreenTest, SwitchedOnWhileOpenTheGuideListsTheChannels) {
  CatalogSnapshot catalog;
  catalog.liveStreams = {
      item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal Bir")),
      item(QStringLiteral("c2"), ContentType::live, QStringLiteral("Kanal Iki"))};
  loadCatalog(catalog);
  runTask(scope_->epgEnabled().setEnabled(false));
  EpgScreen* screen = makeScreen();
  // With the guide off, the channel list is hidden.
  EXPECT_FALSE(screen->channelList()->isVisible());

  // The page's own settings button leads to the switch; back on the page the guide is there.
  runTask(scope_->epgEnabled().setEnabled(true));
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->channelList()->isVisible(); }));
  // Both catalogue channels fill the list's model.
  EXPECT_EQ(screen->channelList()->catalogModel()->rowCount(), 2);
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("epgFilter"))->isVisible(), true);
}

TEST_F(EpgScreenTest, TheFilterHasItsIconAndLongDescriptionsEndInAnEllipsis) {
  CatalogSnapshot catalog;
  catalog.liveStreams = {
      item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal Bir"))};
  loadCatalog(catalog);
  // About two thousand characters of description, far more than two lines hold.
  description_ = QStringLiteral("word ").repeated(400).trimmed();
  EpgScreen* screen = makeScreen();
  auto* filter = screen->findChild<AdaptiveTextField*>(QStringLiteral("epgFilter"));
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->lineEdit()->actions().size(), 1);  // the leading search icon

  ASSERT_TRUE(testkit::spinUntil([&] { return screen->channelList()->hasFocus(); }));
  QTest::keyClick(screen->channelList(), Qt::Key_Return);
  KitClampedText* text = nullptr;
  // Keeps the last visible description found.
  ASSERT_TRUE(testkit::spinUntil([&] {
    for (auto* t : screen->findChildren<KitClampedText*>(QStringLiteral("epgDescription")))
      if (t->isVisible()) text = t;
    return text != nullptr;
  }));
  // A few more spins let the text lay out before its lines are read.
  testkit::spin(5);
  const QStringList lines = text->lines();
  // Clamped to two lines, with the second ending in an ellipsis, and no taller than two line
  // spacings plus one pixel.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
  EXPECT_LE(text->height(), 2 * QFontMetrics(text->font()).lineSpacing() + 1);
}

// The programme on now keeps its tint and a faint border, never a line in the ring's own colour:
// with the keys on the row above it, the page shows one ring.
TEST_F(EpgScreenTest, TheProgrammeOnNowIsNotDrawnAsASecondRing) {
  CatalogSnapshot catalog;
  MediaItem archive = item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal Bir"));
  archive.streamId = QStringLiteral("1");
  archive.tvArchive = true;
  catalog.liveStreams.append(archive);
  loadCatalog(catalog);
  EpgScreen* screen = makeScreen();
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->channelList()->hasFocus(); }));
  QTest::keyClick(screen->channelList(), Qt::Key_Return);
  ASSERT_TRUE(testkit::spinUntil([&] { return shownRows(screen).size() == 3; }));
  const QList<FocusableTile*> rows = shownRows(screen);
  rows[0]->setFocus();
  // Waits for the focus highlight, then lets the ring fade in.
  ASSERT_TRUE(testkit::spinUntil([&] { return rows[0]->isFocusHighlighted(); }));
  testkit::spin(300);  // the ring has faded in
  const QImage shown = screen->grab().toImage();
  const QColor accent = screen->palette().color(QPalette::Highlight);
  // Pixels in the ring's colour on the band around a row's edge.
  const auto ringPixels = [&](QWidget* row) {
    const QRect r(row->mapTo(screen, QPoint(0, 0)), row->size());
    int count = 0;
    for (int y = r.top() - 2; y <= r.bottom() + 2; ++y)
      for (int x = r.left() - 2; x <= r.right() + 2; ++x) {
        // Only a band from two pixels outside to four pixels inside each edge is counted, and
        // pixels off the grab are skipped.
        if (r.adjusted(4, 4, -4, -4).contains(x, y) || !shown.rect().contains(x, y)) continue;
        const QColor c = shown.pixelColor(x, y);
        // A pixel counts when its colour channels differ from the highlight colour by less than 60
        // in total.
        if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                std::abs(c.blue() - accent.blue()) <
            60)
          ++count;
      }
    return count;
  };
  // The focused first row shows more than 50 such pixels, and the current and upcoming rows show
  // none.
  EXPECT_GT(ringPixels(rows[0]), 50);
  EXPECT_EQ(ringPixels(rows[1]), 0);
  EXPECT_EQ(ringPixels(rows[2]), 0);
}
