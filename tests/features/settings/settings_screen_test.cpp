#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoroSignal>

#include <QDBusConnection>

#include "core/platform/app_lifecycle.h"
#include "storage/box_store.h"
#include "storage/library_store.h"
#include "storage/profile_store.h"
#include "core/utils/l10n.h"
#include "features/page_texts.h"
#include "features/navigation/pin_dialog_script.h"
#include "engine/fake_media_engine.h"
#include "player/playback_controller.h"
#include "player/screen_keep_awake.h"
#include "player/watch_history.h"
#include "features/settings/parental_fixture.h"
#include "features/settings/dead_stream_scan_dialog.h"
#include "features/settings/lock_picker_view.h"
#include "features/settings/settings_parts.h"
#include "features/settings/settings_screen.h"
#include "state/dead_streams_controller.h"
#include "state/history_controller.h"
#include "state/l10n_provider.h"
#include "state/playback_activity.h"
#include "state/playlists_controller.h"
#include "ui/choice_picker.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"
#include "ui/routing/app_router.h"
#include "ui/transient_notice.h"
#include "core/utils/text_rules.h"
#include "laid_out_text.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

I18nMaps tables() {
  TranslationTable tr;
  tr.insert(QStringLiteral("playback"), QStringLiteral("Oynatma"));
  tr.insert(QStringLiteral("display"), QStringLiteral("Görünüm"));
  tr.insert(QStringLiteral("resume_playback"), QStringLiteral("Kaldığın yerden sürdür"));
  tr.insert(QStringLiteral("auto_hide_controls"), QStringLiteral("Denetimleri gizle"));
  return {{QStringLiteral("tr"), tr}, {QStringLiteral("en"), tr}};
}

class SettingsScreenTest : public ParentalScopeTest {
 protected:
  void SetUp() override {
    ScopeTest::SetUp();
    makeScope(tables());
    window_ = std::make_unique<QWidget>();
    window_->resize(1100, 800);
    router_.addRoute(QStringLiteral("/settings"), [](const RouteContext&) { return new QWidget(); });
    router_.addRoute(QStringLiteral("/onboarding"), [](const RouteContext&) { return new QWidget(); });
    router_.go(QStringLiteral("/settings"));
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{scope_->catalog(), scope_->contentFilters(), storage_, scope_->l10n()});
  }

  void TearDown() override {
    window_.reset();
    gate_.reset();
    ScopeTest::TearDown();
  }

  SettingsScreen* open() {
    StateScope& st = *scope_;
    SettingsDeps d;
    d.l10n = &st.l10n();
    d.settings = &st.appSettings();
    d.playlists = &st.playlists();
    d.deadStreams = &st.deadStreams();
    d.history = &st.history();
    d.repository = st.sharedRepository();
    d.storage = storage_;
    d.gate = gate_.get();
    d.parental.emplace(stores());
    PlaylistConnector::Deps connect;
    connect.playlists = &st.playlists();
    connect.catalog = &st.catalog();
    connect.storage = storage_;
    d.connector = PlaylistConnector(std::move(connect));
    d.router = &router_;
    d.siteOrigin = backend_.base();
    d.version = QStringLiteral("1.4.0");
    if (!deviceLabel_.isEmpty()) {
      d.deviceLabel = [label = deviceLabel_,
                       gate = QPointer<QAction>(deviceLabelGate_)]() -> QCoro::Task<QString> {
        // A signal without Qt's private tag: awaiting one with it trips the sanitizer.
        if (gate) co_await qCoro(gate.data(), &QAction::triggered);
        co_return label;
      };
    }
    d.playback = playback_;
    d.openUrl = [this](const QUrl& url) {
      opened_.append(url);
      return true;
    };
    d.openMirror = [this]() -> QCoro::Task<bool> {
      ++mirrors_;
      co_return true;
    };
    auto* screen = new SettingsScreen(std::move(d), window_.get());
    screen->resize(window_->size());
    window_->show();
    testkit::spin(10);
    return screen;
  }

  QString notice(QWidget* context) {
    TransientNotice* n = TransientNotice::current(context);
    return n ? n->text() : QString();
  }

  // The packaged translation tables, as the app loads them.
  void useAppTables() {
    gate_.reset();
    makeScope(runTask(loadI18nMaps()));
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{scope_->catalog(), scope_->contentFilters(), storage_, scope_->l10n()});
  }

  template <typename T>
  T* shown() const {
    for (T* w : window_->findChildren<T*>())
      if (w->isVisible()) return w;
    return nullptr;
  }

  QString deviceLabel_;  // the name the device line shows; none when empty
  QAction* deviceLabelGate_ = nullptr;  // with one, the name arrives when it is triggered
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<ParentalGate> gate_;
  AppRouter router_;
  QList<QUrl> opened_;
  int mirrors_ = 0;
  PlaybackController* playback_ = nullptr;
};

TEST_F(SettingsScreenTest, TheSearchFiltersWholeSectionsByTheirTranslatedLabels) {
  SettingsScreen* screen = open();
  struct Case {
    const char* query;
    QStringList sections;
  };
  const QStringList all = SettingsScreen::sectionKeys();
  const Case cases[] = {
      {"", all},
      {"   ", all},
      {"OYNATMA", {"playback"}},
      {"  görünüm ", {"display"}},
      {"sürdür", {}},           // "resume_playback" is no search label of its section
      {"denetimleri", {}},      // nor is "auto_hide_controls"
      {"speed_test_start", {"network"}},  // a key without a translation stands for itself
  };
  for (const Case& c : cases) {
    screen->searchField()->setText(QString::fromUtf8(c.query));
    EXPECT_EQ(screen->visibleSections(), c.sections) << c.query;
    for (const QString& key : all)
      EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("section_") + key) != nullptr,
                c.sections.contains(key))
          << c.query << " " << key.toStdString();
  }
}

// The search field shows a magnifier in front; the clear tooltip belongs to the clear button
// alone, not to the whole field.
TEST_F(SettingsScreenTest, TheSearchFieldHasItsIconAndTheClearTooltipOnItsButtonOnly) {
  SettingsScreen* screen = open();
  QLineEdit* field = screen->searchField();
  EXPECT_TRUE(field->toolTip().isEmpty());
  auto* magnifier = field->findChild<QAction*>(QStringLiteral("settingsSearchIcon"));
  ASSERT_TRUE(magnifier);
  EXPECT_FALSE(magnifier->icon().isNull());
  EXPECT_TRUE(field->actions().contains(magnifier));
  field->setText(QStringLiteral("ağ"));
  const QString clearText = scope_->l10n().t(QStringLiteral("clear_search"));
  bool clearButton = false;
  for (auto* button : field->findChildren<QToolButton*>()) {
    if (!button->isVisibleTo(field)) continue;
    if (button->defaultAction() == magnifier) {
      EXPECT_TRUE(button->toolTip().isEmpty());
    } else {
      clearButton = true;
      EXPECT_EQ(button->toolTip(), clearText);
    }
  }
  EXPECT_TRUE(clearButton);
  field->clear();
}

TEST_F(SettingsScreenTest, AJumpPillClearsTheSearchAndMarksItself) {
  SettingsScreen* screen = open();
  screen->searchField()->setText(QStringLiteral("oynatma"));
  screen->jumpTo(5);  // "network"
  EXPECT_TRUE(screen->searchField()->text().isEmpty());
  EXPECT_EQ(screen->visibleSections(), SettingsScreen::sectionKeys());
  EXPECT_EQ(screen->activeJump(), QStringLiteral("network"));
  EXPECT_EQ(screen->bottomPadding(), SettingsScreen::kBottomPadding);
}

TEST_F(SettingsScreenTest, TheBottomPaddingMakesRoomForTheMiniPlayerWhileItShows) {
  ScreenKeepAwake keepAwake(QDBusConnection(QStringLiteral("orvane-no-bus")));
  PlaybackActivity activity;
  AppLifecycle lifecycle;
  WatchHistory watchHistory(scope_->history(), clock_);
  PlaybackController playback(
      PlaybackController::Deps{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                 return std::make_unique<FakeMediaEngine>();
                               },
                               scope_->bufferProfile(), scope_->hwDecode(),
                               watchHistory, activity, keepAwake, lifecycle, clock_});
  playback_ = &playback;
  SettingsScreen* screen = open();
  EXPECT_EQ(screen->bottomPadding(), 36);

  PlayerArgs args;
  args.title = QStringLiteral("Test Clip");
  args.item.id = QStringLiteral("vod_1");
  args.item.name = args.title;
  args.item.type = ContentType::vod;
  args.item.streamUrl = QStringLiteral("http://127.0.0.1:9/clip.mp4");
  playback.acquire(args);
  testkit::spin(0);
  playback.shrinkToMini();
  testkit::spin(0);
  ASSERT_EQ(playback.mode(), PlaybackMode::mini);
  EXPECT_EQ(screen->bottomPadding(), 256);

  testkit::runTask(playback.stop());
  testkit::spin(0);
  EXPECT_EQ(screen->bottomPadding(), 36);
  delete screen;
}

TEST_F(SettingsScreenTest, ANewerVersionOffersTheInstallerOnTheNotice) {
  backend_.route("/downloads/versions.json", testkit::ScriptedResponse::json(R"({"windows":"1.5.0"})"));
  SettingsScreen* screen = open();
  testkit::runTask(screen->checkUpdates());
  const QUrl installer = backend_.url(QStringLiteral("/downloads/Orvane-Setup.exe"));
  // Opened at once, and again from the notice's button.
  EXPECT_EQ(opened_, QList<QUrl>{installer});
  TransientNotice* shown = TransientNotice::current(screen);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->text().endsWith(QStringLiteral("1.5.0")));
  EXPECT_FALSE(shown->closesByItself());  // it stays until dismissed
  ASSERT_NE(shown->actionTile(), nullptr);
  QTest::mouseClick(shown->actionTile(), Qt::LeftButton);
  EXPECT_EQ(opened_, (QList<QUrl>{installer, installer}));
}

TEST_F(SettingsScreenTest, RowsWriteThroughTheirControllers) {
  SettingsScreen* screen = open();
  const auto tap = [&](const char* name) {
    auto* tile = screen->findChild<FocusableTile*>(QLatin1String(name));
    ASSERT_NE(tile, nullptr) << name;
    tile->options().onTap();
    testkit::spin(20);
  };
  tap("compactChannels");
  ASSERT_TRUE(testkit::spinUntil([&] { return scope_->compactChannels().state(); }));
  testkit::spin(30);
  tap("compactChannels");  // the rebuilt row shows the stored value and flips it back
  EXPECT_TRUE(testkit::spinUntil([&] { return !scope_->compactChannels().state(); }));
  tap("bufferProfile_2");
  EXPECT_TRUE(testkit::spinUntil([&] { return scope_->bufferProfile().state() == "high"; }));
  tap("audioBoost_3");
  EXPECT_TRUE(testkit::spinUntil([&] { return scope_->audioBoost().state() == 200; }));
  tap("accentSwatch_2");
  EXPECT_TRUE(testkit::spinUntil([&] { return scope_->accent().state() == 2; }));
  tap("language_3");
  EXPECT_TRUE(testkit::spinUntil([&] { return scope_->locale().state() == "ar"; }));
  tap("streamFormat_0");
  EXPECT_TRUE(testkit::spinUntil([&] { return scope_->streamFormat().state() == StreamFormat::m3u8; }));
}

TEST_F(SettingsScreenTest, ArrowKeysWalkEveryControlInReadingOrderAndKeepItInView) {
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f0"), tempPath("0.m3u"))));
  SettingsScreen* screen = open();
  // A rail item to the page's left, as in the shell.
  screen->setGeometry(120, 0, 980, 800);
  auto* rail = new FocusableTile(new QWidget(), {}, window_.get());
  rail->setGeometry(0, 100, 100, 50);
  rail->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  testkit::spin(10);
  const auto focused = [] { return QApplication::focusWidget(); };
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(focused(), key);
    testkit::spin(0);  // focus arrival scrolls on the next turn of the loop
    return focused();
  };

  rail->setFocus();
  QWidget* entered = press(Qt::Key_Right);
  ASSERT_NE(qobject_cast<FocusableTile*>(entered), nullptr);
  ASSERT_TRUE(screen->isAncestorOf(entered));
  for (QWidget* before = nullptr; before != focused();) {
    before = focused();
    press(Qt::Key_Up);
  }

  // Where the focus-arrival scroll will leave the page: the running animation's end, else now.
  QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
  const auto inView = [&](QWidget* w) {
    auto* slide = bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll"));
    const int value = slide ? slide->endValue().toInt() : bar->value();
    const int top = w->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y() - value;
    return top >= 0 && top + w->height() <= screen->scrollArea()->viewport()->height();
  };
  QList<QWidget*> walk{focused()};
  while (walk.size() < 200) {
    QWidget* next = press(Qt::Key_Down);
    if (next == walk.last()) break;  // the end: focus stays
    ASSERT_TRUE(screen->isAncestorOf(next));
    EXPECT_TRUE(inView(next)) << next->objectName().toStdString();
    walk.append(next);
  }
  // Every control of the page, once, pills first.
  QSet<QWidget*> controls;
  for (FocusableTile* tile : screen->findChildren<FocusableTile*>())
    if (tile->isVisible()) controls.insert(tile);
  EXPECT_EQ(QSet<QWidget*>(walk.begin(), walk.end()), controls);
  EXPECT_EQ(walk.size(), controls.size());
  EXPECT_TRUE(screen->findChild<settings_ui::JumpRow*>()->isAncestorOf(walk.first()));
  for (qsizetype i = walk.size() - 2; i >= 0; --i) EXPECT_EQ(press(Qt::Key_Up), walk[i]);
  EXPECT_EQ(press(Qt::Key_Up), walk.first());
  EXPECT_EQ(press(Qt::Key_Left), rail);

  // Select operates the focused control; the rebuilt page keeps the focus on it.
  const struct {
    const char* name;
    std::function<bool()> stored;
  } operations[] = {
      {"bufferProfile_2", [&] { return scope_->bufferProfile().state() == "high"; }},
      {"hideDeadStreams", [&] { return !scope_->hideDeadStreams().state(); }},
  };
  for (const auto& op : operations) {
    auto* tile = screen->findChild<FocusableTile*>(QLatin1String(op.name));
    ASSERT_NE(tile, nullptr) << op.name;
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Return);
    EXPECT_TRUE(testkit::spinUntil(op.stored)) << op.name;
    testkit::spin(30);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QLatin1String(op.name));
    // The page stays where it was: the control is still on screen once the scrolling settles.
    QWidget* now = focused();
    EXPECT_TRUE(testkit::spinUntil([&] {
      return !bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll")) && inView(now);
    })) << op.name;
  }
}

// Whichever control has the focus, the page shows exactly one ring and no container cuts it, at
// both window sizes.
TEST_F(SettingsScreenTest, EveryControlShowsOneWholeRingAtBothWindowSizes) {
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window_ = std::make_unique<QWidget>();
    window_->resize(size);
    SettingsScreen* screen = open();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QList<FocusableTile*> controls;
    for (FocusableTile* tile : screen->findChildren<FocusableTile*>())
      if (tile->isVisible()) controls.append(tile);
    ASSERT_FALSE(controls.isEmpty());
    controls.first()->setFocus(Qt::TabFocusReason);
    int seen = 0;
    for (QWidget* now = QApplication::focusWidget(); now && seen < 200; ++seen) {
      EXPECT_TRUE(showsOneFocusRing(window_.get(), now));
      QTest::keyClick(now, Qt::Key_Down);
      if (QApplication::focusWidget() == now) break;
      now = QApplication::focusWidget();
    }
    EXPECT_GE(seen + 1, controls.size());
  }
}

// Choosing an accent, answering a dialog and a rebuild of the page under an open dialog all leave
// the focus on the control that started them, the page where it was, and one ring on screen.
TEST_F(SettingsScreenTest, ActionsKeepTheFocusOnTheirControlAndThePageInPlace) {
  SettingsScreen* screen = open();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
  const auto control = [&](const char* name) {
    return screen->findChild<FocusableTile*>(QLatin1String(name));
  };
  const auto settle = [&] {
    // The scroll starts on the next turn of the event loop after the focus arrives.
    testkit::spin(10);
    testkit::spinUntil(
        [&] { return !bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll")); });
    QTest::qWait(int(FocusableTile::kHighlightDuration.count()) + 40);
  };
  const auto focusedName = [] {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
  };

  control("accentSwatch_0")->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_GT(bar->value(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(testkit::spinUntil([&] { return scope_->accent().state() == 1; }));
  testkit::spin(30);
  EXPECT_EQ(focusedName(), QStringLiteral("accentSwatch_1"));
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), control("accentSwatch_1")));

  // Clear history, then Escape: back on the row that asked.
  control("clearHistory")->setFocus(Qt::TabFocusReason);
  settle();
  const int before = bar->value();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ConfirmDialog* dialog = nullptr;
  ASSERT_TRUE(testkit::spinUntil([&] { return (dialog = window_->findChild<ConfirmDialog*>()); }));
  EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());
  // A setting changes while the dialog is open: the page rebuilds beneath it.
  runTask(scope_->compactChannels().set(!scope_->compactChannels().state()));
  testkit::spin(30);
  EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());
  // Where it was, give or take the few pixels the rebuilt rows settle by; never back at the top.
  EXPECT_NEAR(bar->value(), before, 8);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  testkit::spin(30);
  EXPECT_EQ(focusedName(), QStringLiteral("clearHistory"));
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), control("clearHistory")));
}

// A jump pill takes the keys down to its section's first control, scrolled into view with its
// ring, and a language chosen by keys keeps the keys on the chip that chose it while every text
// of the page changes; at both window sizes.
TEST_F(SettingsScreenTest, JumpPillsAndALanguageChangeLeaveTheKeysOnAControlWithItsRing) {
  useAppTables();
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f0"), tempPath("0.m3u"))));
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    window_ = std::make_unique<QWidget>();
    window_->resize(size);
    SettingsScreen* screen = open();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    const auto settle = [&] {
      testkit::spin(10);
      testkit::spinUntil(
          [&] { return !bar->findChild<QPropertyAnimation*>(QStringLiteral("focusScroll")); });
      QTest::qWait(int(FocusableTile::kHighlightDuration.count()) + 40);
    };
    const QList<FocusableTile*> pills = screen->findChild<settings_ui::JumpRow*>()->tiles();
    const QStringList keys = {"playlists", "playback", "display", "parental_pin",
                              "library",   "network",  "about"};
    ASSERT_EQ(pills.size(), keys.size());
    for (qsizetype i = 0; i < pills.size(); ++i) {
      SCOPED_TRACE(keys[i].toStdString());
      screen->findChild<settings_ui::JumpRow*>()->tiles()[i]->setFocus(Qt::TabFocusReason);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QWidget* section = screen->findChild<QWidget*>(QStringLiteral("section_") + keys[i]);
      ASSERT_NE(section, nullptr);
      ASSERT_TRUE(
          testkit::spinUntil([&] { return section->isAncestorOf(QApplication::focusWidget()); }));
      settle();
      EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));
    }

    // English from the language chips, by keys.
    screen->findChild<QWidget*>(QStringLiteral("language_1"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testkit::spinUntil([&] { return scope_->locale().state() == "en"; }));
    testkit::spin(30);
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("language_1"));
    EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));
    runTask(scope_->locale().setLocale(QStringLiteral("tr")));
  }
}

TEST_F(SettingsScreenTest, ChoicesWrapBelow560PixelsWhenTheyHaveMoreThanTwoOptions) {
  struct Case {
    int options;
    int width;
    bool wraps;
  };
  const Case cases[] = {{4, 500, true}, {5, 500, true}, {2, 500, false}, {4, 600, false}};
  for (const Case& c : cases) {
    QStringList labels;
    for (int i = 0; i < c.options; ++i) labels << QStringLiteral("Option %1").arg(i);
    settings_ui::OptionPair pair(QStringLiteral("pair"), labels, 0, [](int) {});
    pair.resize(c.width, pair.heightForWidth(c.width));
    pair.show();
    EXPECT_EQ(pair.wraps(), c.wraps) << c.options << " at " << c.width;
    if (c.wraps) {
      EXPECT_EQ(pair.chips()[1]->geometry().left(), (c.width - 8) / 2 + 8);
      EXPECT_EQ(pair.chips()[2]->geometry().top(), settings_ui::OptionPair::kChipHeight + 8);
      EXPECT_EQ(pair.chips()[0]->width(), (c.width - 8) / 2);
    } else {
      EXPECT_EQ(pair.chips()[1]->geometry().top(), pair.chips()[0]->geometry().top());
    }
  }
}

// No part of the page opens as a window of its own, built or rebuilt, even for a moment: one
// would take the activation from the app's window, and the control that had the keys would keep
// its ring.
TEST_F(SettingsScreenTest, ItsPartsNeverOpenAWindowOfTheirOwn) {
  struct WindowsShown : QObject {
    QStringList names;
    QWidget* app = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && watched->isWidgetType() && watched != app &&
          static_cast<QWidget*>(watched)->isWindow())
        names << QString::fromLatin1(watched->metaObject()->className());
      return false;
    }
  } shown;
  shown.app = window_.get();
  qApp->installEventFilter(&shown);
  open();
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f0"), tempPath("0.m3u"))));
  testkit::spin(10);
  qApp->removeEventFilter(&shown);
  EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SettingsScreenTest, AddingStopsAtFourProfilesAndDeletingTheLastGoesToOnboarding) {
  for (int i = 0; i < 3; ++i)
    runTask(scope_->playlists().add(
        fileProfile(QStringLiteral("f%1").arg(i), tempPath(QStringLiteral("%1.m3u").arg(i)))));
  SettingsScreen* screen = open();
  screen->addPlaylist();
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/onboarding"));
  router_.go(QStringLiteral("/settings"));
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f3"), tempPath("3.m3u"))));
  ASSERT_EQ(scope_->playlists().state().valueOrNull()->size(), 4);
  screen->addPlaylist();
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/settings"));
  EXPECT_EQ(notice(screen), QStringLiteral("max_profiles"));

  runTask(screen->deleteProfile(QStringLiteral("f3")));
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/settings"));
  for (int i = 0; i < 3; ++i) runTask(screen->deleteProfile(QStringLiteral("f%1").arg(i)));
  // The last one's undo is offered first; the onboarding follows once the notice closes.
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/settings"));
  TransientNotice* undo = TransientNotice::current(screen);
  ASSERT_TRUE(undo && undo->actionTile());
  QSignalSpy closed(undo, &TransientNotice::closed);
  // A newer notice closes it without its undo.
  TransientNotice::showIn(screen, QStringLiteral("later"));
  ASSERT_EQ(closed.size(), 1);
  EXPECT_EQ(closed.first().first().toBool(), false);
  EXPECT_EQ(router_.currentLocation(), QStringLiteral("/onboarding"));
}

// One key on a playlist's × removes it at once; the notice's undo takes the keys, puts the
// profile back in its place, active, with its password, and the favourites, folders, watchlist
// and history kept under it are all there after a restart; the keys are back on the ×. Closed
// without the undo, the notice hands the keys to the next row.
TEST_F(SettingsScreenTest, TheRemoveKeyOffersAnUndoThatPutsTheProfileBackWithItsData) {
  const PlaylistProfile panel =
      xtreamProfile(QStringLiteral("p1"), QStringLiteral("http://127.0.0.1:9"));
  runTask(scope_->playlists().add(panel));
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f2"), tempPath("2.m3u"))));
  runTask(scope_->playlists().setActive(QStringLiteral("p1")));
  runTask(scope_->favorites().toggle(mediaItem(QStringLiteral("live_1"), ContentType::live),
                                     QStringLiteral("Spor")));
  runTask(scope_->watchlist().toggle(mediaItem(QStringLiteral("vod_1"), ContentType::vod)));
  WatchProgress watched;
  watched.id = QStringLiteral("vod_2");
  watched.type = ContentType::vod;
  watched.title = QStringLiteral("A film");
  watched.positionMs = 60'000;
  watched.durationMs = 600'000;
  watched.updatedAt = DateTime::local(2024, 5, 1, 10, 0);
  runTask(scope_->history().save(watched));
  const auto ids = [this] {
    QStringList out;
    for (const PlaylistProfile& p : runTask(storage_->profiles().loadPlaylists())) out << p.id;
    return out;
  };

  SettingsScreen* screen = open();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const auto focusedIs = [](const QString& name) {
    return testkit::spinUntil([&] {
      QWidget* w = QApplication::focusWidget();
      return w && w->objectName() == name;
    });
  };
  const auto removeWithOneKey = [&](const QString& id, const QStringList& left) {
    screen->findChild<QWidget*>(QStringLiteral("playlistDelete_") + id)
        ->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(testkit::spinUntil([&] { return TransientNotice::current(window_.get()); }));
    EXPECT_EQ(ids(), left);
    TransientNotice* notice = TransientNotice::current(window_.get());
    if (notice) EXPECT_TRUE(showsOneFocusRing(window_.get(), notice->actionTile()));
    return notice;
  };

  TransientNotice* notice = removeWithOneKey(QStringLiteral("p1"), {QStringLiteral("f2")});
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), QStringLiteral("playlist_removed"));
  EXPECT_EQ(storage_->profiles().activePlaylistId(), QStringLiteral("f2"));
  QTest::keyClick(notice->actionTile(), Qt::Key_Return);
  ASSERT_TRUE(testkit::spinUntil([&] {
    return ids() == QStringList({"p1", "f2"}) &&
           storage_->profiles().activePlaylistId() == QStringLiteral("p1");
  }));
  EXPECT_TRUE(focusedIs(QStringLiteral("playlistDelete_p1")));
  testkit::spin(30);
  EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));

  // Closed without the undo (Escape stays on the page): the keys go to the control that now
  // follows, here the first button under the list.
  notice = removeWithOneKey(QStringLiteral("f2"), {QStringLiteral("p1")});
  ASSERT_NE(notice, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(TransientNotice::current(window_.get()), nullptr);
  EXPECT_TRUE(focusedIs(QStringLiteral("scanQr")));
  testkit::spin(30);
  EXPECT_TRUE(showsOneFocusRing(window_.get(), QApplication::focusWidget()));
  EXPECT_EQ(ids(), QStringList{QStringLiteral("p1")});

  // All of it read back from disk, the password from the vault.
  window_.reset();
  gate_.reset();
  restart();
  const QList<PlaylistProfile> stored = runTask(storage_->profiles().loadPlaylists());
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].id, QStringLiteral("p1"));
  EXPECT_EQ(stored[0].password, QStringLiteral("secret-p1"));
  EXPECT_EQ(storage_->profiles().activePlaylistId(), QStringLiteral("p1"));
  const QList<FavoriteEntry> favorites = storage_->library().getFavorites();
  ASSERT_EQ(favorites.size(), 1);
  EXPECT_EQ(favorites[0].id, QStringLiteral("live_1"));
  EXPECT_EQ(favorites[0].folder, QStringLiteral("Spor"));
  EXPECT_EQ(favorites[0].playlistId, QStringLiteral("p1"));
  ASSERT_EQ(storage_->library().getWatchlist().size(), 1);
  EXPECT_EQ(storage_->library().getWatchlist()[0].id, QStringLiteral("vod_1"));
  ASSERT_EQ(storage_->library().getHistory().size(), 1);
  EXPECT_EQ(storage_->library().getHistory()[0].id, QStringLiteral("vod_2"));
}

TEST_F(SettingsScreenTest, TheDeadStreamBoxCountsTheActiveProfilesKeys) {
  runTask(scope_->deadStreams().addKeys({"|u|a", "|u|b", "p9|u|c"}));
  SettingsScreen* screen = open();
  const auto count = [screen] {
    return screen->findChild<QLabel*>(QStringLiteral("deadStreamsCount"));
  };
  ASSERT_TRUE(testkit::spinUntil([&] { return count() != nullptr; }));
  EXPECT_EQ(count()->text(), QStringLiteral("dead_streams_count").replace("{count}", "2"));
  screen->findChild<FocusableTile*>(QStringLiteral("clearDeadStreams"))->options().onTap();
  // The clear is written before the page rebuilds; wait for both rather than a fixed time.
  EXPECT_TRUE(testkit::spinUntil([&] {
    return count() == nullptr &&
           scope_->deadStreams().orderedKeys() == QStringList{"p9|u|c"};
  }));
}

// Every text of the playlists section is in the app's language, and capitals follow its rules.
TEST_F(SettingsScreenTest, ThePlaylistsSectionSpeaksTheAppsLanguage) {
  useAppTables();
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f0"), tempPath("0.m3u"))));
  const struct {
    const char* language;
    const char* badge;
    const char* qrButton;
    const char* playlistsTitle;
    const char* parentalTitle;
  } cases[] = {
      {"tr", "Aktif", "QR Kod ile Oynatma Listesi / Kod Tara", "OYNATMA LİSTELERİ",
       "EBEVEYN PIN'İ"},
      {"en", "Active", "Scan a playlist QR code", "PLAYLISTS", nullptr},
      {"de", "Aktiv", "Playlist per QR-Code hinzufügen", "PLAYLISTS", nullptr},
      {"ar", "نشط", "إضافة قائمة تشغيل برمز QR", "قوائم التشغيل", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    runTask(scope_->locale().setLocale(QLatin1String(c.language)));
    SettingsScreen* screen = open();
    const auto* row = screen->findChild<FocusableTile*>(QStringLiteral("playlistBody_f0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleDescription(), QString::fromUtf8(c.badge));
    EXPECT_EQ(screen->findChild<FocusableTile*>(QStringLiteral("scanQr"))->accessibleName(),
              QString::fromUtf8(c.qrButton));
    QStringList titles;
    for (const QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("sectionTitle")))
      titles << l->text();
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first(), QString::fromUtf8(c.playlistsTitle));
    if (c.parentalTitle)
      EXPECT_TRUE(titles.contains(QString::fromUtf8(c.parentalTitle)))
          << titles.join(" | ").toStdString();
    delete screen;
  }
}

// The device line is made again when the language changes, like every other text of the page,
// and the device's own name keeps its place in a right-to-left line.
TEST_F(SettingsScreenTest, TheDeviceLineFollowsAChangeOfLanguage) {
  useAppTables();
  deviceLabel_ = QStringLiteral("Salon PC");
  SettingsScreen* screen = open();
  const auto line = [&] {
    const QLabel* l = screen->findChild<QLabel*>(QStringLiteral("deviceLine"));
    return l ? l->text() : QString();
  };
  for (const char* language : {"tr", "en", "de", "ar", "tr"}) {
    SCOPED_TRACE(language);
    runTask(scope_->locale().setLocale(QLatin1String(language)));
    const QString expected =
        scope_->l10n().t(QStringLiteral("device_info")) + QStringLiteral(": \u2068Salon PC\u2069");
    ASSERT_TRUE(testkit::spinUntil([&] { return line().contains(expected); }))
        << line().toStdString();
  }
}

// This computer's name arrives after the page has opened and the viewer has moved in it: the
// page's controls stay, the focused one keeps the keys and the page keeps its place.
TEST_F(SettingsScreenTest, ALateDeviceNameLeavesThePageInPlace) {
  QAction arrival;
  deviceLabel_ = QStringLiteral("Salon PC");
  deviceLabelGate_ = &arrival;
  SettingsScreen* screen = open();
  const auto versionShown = [&] {
    const QLabel* l = screen->findChild<QLabel*>(QStringLiteral("versionLine"));
    return l && l->text().contains(QStringLiteral("1.4.0"));
  };
  ASSERT_TRUE(testkit::spinUntil(versionShown));
  const QPointer<QWidget> pill = screen->findChild<QWidget*>(QStringLiteral("jumpPill_0"));
  const QPointer<QWidget> row = screen->findChild<QWidget*>(QStringLiteral("clearHistory"));
  ASSERT_TRUE(pill && row);
  row->setFocus(Qt::OtherFocusReason);
  testkit::spin(30);  // the focus arrival's scroll starts
  for (auto* a : screen->findChildren<QPropertyAnimation*>(QStringLiteral("focusScroll")))
    a->setCurrentTime(a->duration());
  const QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);

  arrival.trigger();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return screen->findChild<QLabel*>(QStringLiteral("deviceLine")) != nullptr; }));
  testkit::spin(30);
  EXPECT_TRUE(pill && row);
  EXPECT_EQ(QApplication::focusWidget(), row.data());
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_TRUE(versionShown());
  delete screen;
}

// In Arabic the About card reads right to left: the footnote that starts with the product's
// Latin name keeps that name at the right and its full stop at the left end, and the device's
// own name is set apart so that its parentheses stay inside it.
TEST_F(SettingsScreenTest, ArabicAboutLinesReadRightToLeft) {
  useAppTables();
  const QString device = QStringLiteral("Linux vm (Debian GNU/Linux 12 (bookworm))");
  deviceLabel_ = device;
  runTask(scope_->locale().setLocale(QStringLiteral("ar")));
  SettingsScreen* screen = open();
  ASSERT_TRUE(testkit::spinUntil(
      [&] { return screen->findChild<QLabel*>(QStringLiteral("deviceLine")) != nullptr; }));
  const auto reversed = [](QString text) {
    std::reverse(text.begin(), text.end());
    return text;
  };

  const QString note = withoutBidiControls(scope_->l10n().t(QStringLiteral("legal_note")));
  ASSERT_TRUE(note.startsWith(QStringLiteral("Orvane ")));
  const QLabel* footnote = nullptr;
  for (const QLabel* l : screen->findChildren<QLabel*>())
    if (withoutBidiControls(l->text()) == note) footnote = l;
  ASSERT_NE(footnote, nullptr);
  // Wrapped as a narrow card wraps it.
  const QStringList lines = testkit::laidOutLines(footnote->text(), footnote->font(), 300);
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Orvane"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.last().startsWith(u'.')) << lines.join(u'|').toStdString();

  const QLabel* deviceLine = screen->findChild<QLabel*>(QStringLiteral("deviceLine"));
  EXPECT_TRUE(deviceLine->text().contains(QChar(0x2068) + device + QChar(0x2069)));
  // On one line: the value whole at the left, then the colon, then the label at the right.
  const QString oneLine =
      testkit::laidOutLines(deviceLine->text(), deviceLine->font(), 5000).value(0);
  EXPECT_EQ(oneLine, device + QStringLiteral(" :") +
                         reversed(scope_->l10n().t(QStringLiteral("device_info"))))
      << oneLine.toStdString();
  delete screen;
}

// Every text the settings page shows reads differently in Turkish and English but for names and
// numbers: nothing on it is a literal outside the tables.
TEST_F(SettingsScreenTest, EveryTextOfThePageFollowsTheLanguage) {
  useAppTables();
  deviceLabel_ = QStringLiteral("Salon PC");
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f0"), tempPath("0.m3u"))));
  QStringList shown[2];
  for (int i = 0; i < 2; ++i) {
    runTask(scope_->locale().setLocale(QLatin1String(i == 0 ? "tr" : "en")));
    SettingsScreen* screen = open();
    ASSERT_TRUE(testkit::spinUntil(
        [&] { return screen->findChild<QLabel*>(QStringLiteral("deviceLine")) != nullptr; }));
    shown[i] = orvane::testing::visibleTexts(screen);
    delete screen;
  }
  ASSERT_GE(shown[0].size(), 20);
  EXPECT_EQ(orvane::testing::sameInBoth(shown[0], shown[1],
                                        {QStringLiteral("Salon PC"), QStringLiteral("f0"),
                                         QStringLiteral("1.4.0")}),
            QStringList())
      << shown[0].join(" | ").toStdString();
}

// Arabic writes the playback chips' figures in its own digits, and counts dead streams in its
// dual and plural forms as the rails count channels.
TEST_F(SettingsScreenTest, ArabicWritesTheChipsFiguresAndTheDeadStreamForms) {
  useAppTables();
  runTask(scope_->deadStreams().addKeys({"|u|a", "|u|b"}));
  runTask(scope_->locale().setLocale(QStringLiteral("ar")));
  SettingsScreen* screen = open();
  const auto chipTexts = [&](const char* name) {
    auto* pair = screen->findChild<settings_ui::OptionPair*>(QLatin1String(name));
    return pair ? orvane::testing::visibleTexts(pair) : QStringList();
  };
  EXPECT_TRUE(chipTexts("audioBoost").contains(QString::fromUtf16(u"+\u0662\u0665%")))
      << chipTexts("audioBoost").join(" | ").toStdString();
  EXPECT_TRUE(chipTexts("autoHideControls").contains(QString::fromUtf16(u"\u0663s")))
      << chipTexts("autoHideControls").join(" | ").toStdString();
  static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
  for (const char* name : {"audioBoost", "autoHideControls"})
    EXPECT_FALSE(latinDigit.match(chipTexts(name).join(u' ')).hasMatch()) << name;
  const QLabel* count = screen->findChild<QLabel*>(QStringLiteral("deadStreamsCount"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text().remove(QChar(0x200F)), QString::fromUtf16(u"بثّان متوقفان مسجّلان"));

  const L10n& arabic = scope_->l10n().state();
  // The scan's progress line counts in Arabic digits too.
  auto* scan =
      new DeadStreamScanDialog(screen, {arabic.t(QStringLiteral("scan_dead_streams")), QString(),
                                        arabic.t(QStringLiteral("scan_dead_progress")),
                                        arabic.t(QStringLiteral("cancel")), arabic});
  scan->showCounts(3, 10, 2);
  EXPECT_TRUE(scan->progressText().contains(QString::fromUtf16(u"٣ / ١٠")))
      << scan->progressText().toStdString();
  EXPECT_FALSE(latinDigit.match(scan->progressText()).hasMatch())
      << scan->progressText().toStdString();
  delete scan;

  const struct {
    const char* key;
    const char* placeholder;
    int n;
    const char16_t* text;
  } forms[] = {
      {"scan_dead_done", "{dead}", 1, u"انتهى الفحص: بث متوقف واحد"},
      {"scan_dead_done", "{dead}", 2, u"انتهى الفحص: بثّان متوقفان"},
      {"scan_dead_done", "{dead}", 3, u"انتهى الفحص: ٣ بثوث متوقفة"},
      {"scan_dead_done", "{dead}", 11, u"انتهى الفحص: ١١ بثًّا متوقفًا"},
      {"scan_dead_done", "{dead}", 100, u"انتهى الفحص: ١٠٠ بث متوقف"},
      {"scan_dead_not_saved", "{dead}", 2, u"انتهى الفحص: عُثر على بثّين متوقفين، لكن تعذّر حفظهما."},
      {"scan_dead_not_saved", "{dead}", 7, u"انتهى الفحص: عُثر على ٧ بثوث متوقفة، لكن تعذّر حفظها."},
      {"scan_dead_not_saved", "{dead}", 25, u"انتهى الفحص: عُثر على ٢٥ بثًّا متوقفًا، لكن تعذّر حفظها."},
      {"dead_streams_count", "{count}", 2, u"بثّان متوقفان مسجّلان"},
      {"dead_streams_count", "{count}", 10, u"١٠ بثوث متوقفة مسجّلة"},
      {"dead_streams_count", "{count}", 99, u"٩٩ بثًّا متوقفًا مسجّلًا"},
  };
  for (const auto& f : forms)
    EXPECT_EQ(arabic.counted(QLatin1String(f.key), f.n, QLatin1String(f.placeholder))
                  .remove(QChar(0x200F)),
              QString::fromUtf16(f.text))
        << f.key << " " << f.n;
}

TEST_F(SettingsScreenTest, TheCastRowOffersTheDestinationsFirst) {
  SettingsScreen* screen = open();
  bool done = false;
  auto run = [&]() -> QCoro::Task<void> {
    co_await screen->castToTv();
    done = true;
  };
  auto first = run();
  ASSERT_TRUE(testkit::spinUntil([&] { return shown<ChoiceSheet>() != nullptr; }));
  ChoiceSheet* sheet = shown<ChoiceSheet>();
  // On this computer no device can be chosen: screen mirroring is the one destination.
  ASSERT_EQ(sheet->rows().size(), 1);
  sheet->finish(-1);
  ASSERT_TRUE(testkit::spinUntil([&] { return done; }));
  EXPECT_EQ(mirrors_, 0);
  EXPECT_EQ(notice(screen), QString());

  done = false;
  auto second = run();
  ASSERT_TRUE(testkit::spinUntil([&] { return shown<ChoiceSheet>() != nullptr; }));
  shown<ChoiceSheet>()->finish(0);
  ASSERT_TRUE(testkit::spinUntil([&] { return done; }));
  EXPECT_EQ(mirrors_, 1);
  EXPECT_EQ(notice(screen), QStringLiteral("cast_mirror_hint"));
}

TEST_F(SettingsScreenTest, ClearingTheHistoryAsksWithTheHistoryScreensQuestion) {
  WatchProgress entry;
  entry.id = QStringLiteral("m1");
  entry.type = ContentType::vod;
  entry.title = QStringLiteral("Quiet Film");
  entry.positionMs = 60'000;
  entry.durationMs = 600'000;
  runTask(scope_->history().save(entry));
  ASSERT_FALSE(scope_->history().state().isEmpty());
  SettingsScreen* screen = open();
  bool done = false;
  auto run = [&]() -> QCoro::Task<void> {
    co_await screen->clearHistory();
    done = true;
  };
  auto task = run();
  ASSERT_TRUE(testkit::spinUntil([&] { return shown<ConfirmDialog>() != nullptr; }));
  ConfirmDialog* dialog = shown<ConfirmDialog>();
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("confirmDialogTitle"))->text(),
            QStringLiteral("clear_history"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("confirmDialogMessage"))->text(),
            QStringLiteral("clear_history_confirm"));
  dialog->finish(true);
  ASSERT_TRUE(testkit::spinUntil([&] { return done; }));
  EXPECT_TRUE(scope_->history().state().isEmpty());
  EXPECT_EQ(notice(screen), QStringLiteral("history_cleared"));
}

TEST_F(SettingsScreenTest, AFailedUpdateCheckSaysSoInTheAppsLanguage) {
  // The maker's site answers nothing useful: every path is a 503.
  SettingsScreen* screen = open();
  runTask(screen->checkUpdates(), orvane::testkit::kLongWait);
  EXPECT_EQ(notice(screen), QStringLiteral("update_check_failed"));
}

// However the key store fails, the scan's dialog closes and the page says what became of the
// findings.
TEST_F(SettingsScreenTest, AKeyStoreThatFailsStillEndsTheScan) {
  CatalogSnapshot s;
  s.playlistId = QStringLiteral("p1");
  const quint16 closed = testkit::LoopbackServer::closedPort();
  for (int i = 0; i < 3; ++i)
    s.liveStreams.append(mediaItem(QStringLiteral("live_%1").arg(i), ContentType::live,
                                   QStringLiteral("http://127.0.0.1:%1/%2.ts").arg(closed).arg(i)));
  showCatalog(s);
  SettingsScreen* screen = open();
  // The storage goes away under the page: every write of the keys fails.
  runTask(BoxStore::instance().closeAll());
  runTask(screen->scanDeadStreams(), orvane::testkit::kLongWait);
  EXPECT_EQ(shown<DeadStreamScanDialog>(), nullptr);
  EXPECT_EQ(notice(screen), QStringLiteral("scan_dead_not_saved"));
}

// Every parental flow of the page that asked for the PIN ends with the session unlock cleared,
// however it ends: the next locked item asks for the PIN again.
TEST_F(SettingsScreenTest, EveryWayOutOfAParentalFlowLeavesLockedContentLocked) {
  const MediaItem lockedChannel = channel("c1", "Morning News", QStringLiteral("news"));
  runTask(scope_->lockedChannels().setIds({QStringLiteral("c1")}));
  bool wasUnlocked = false;
  QObject::connect(&scope_->parentalUnlocked(), &FlagProvider::flagChanged, window_.get(),
          [&](bool on) { wasUnlocked = wasUnlocked || on; });
  // What happens once the lock picker shows, if it shows.
  enum class Picker { none, close, closePage };
  struct Way {
    const char* name;
    const char* row;
    std::vector<DialogAnswer> answers;
    Picker picker;
    bool withCatalogue;
  };
  QPointer<SettingsScreen> screen;
  const auto closePage = [&screen] { delete screen; };
  const Way ways[] = {
      {"a new PIN cancelled", "setPin", {{"1234", Close::Submit}, {"", Close::CancelButton}}, Picker::none, false},
      {"a new PIN stored", "setPin", {{"1234", Close::Submit}, {"5678", Close::Submit}}, Picker::none, false},
      {"the page closed while a new PIN is asked for", "setPin",
       {{"1234", Close::Submit}, {"5678", Close::Submit, closePage}}, Picker::none, false},
      {"locks without a catalogue", "lockedContent", {{"1234", Close::Submit}}, Picker::none, false},
      {"the picker closed without saving", "lockedContent", {{"1234", Close::Submit}}, Picker::close, true},
      {"the page closed, then the picker", "lockedContent", {{"1234", Close::Submit}}, Picker::closePage, true},
      {"the adult lock switched on", "lockAdult", {{"1234", Close::Submit}}, Picker::none, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
    runTask(scope_->lockAdult().setEnabled(false));
    if (way.withCatalogue) showCatalog(mixedLocksCatalog());
    wasUnlocked = false;
    screen = open();
    PinDialogScript script(window_.get(), way.answers);
    auto* row = screen->findChild<FocusableTile*>(QLatin1String(way.row));
    ASSERT_NE(row, nullptr);
    row->options().onTap();
    if (way.picker != Picker::none) {
      LockPickerView* picker = nullptr;
      ASSERT_TRUE(testkit::spinUntil([&] {
        for (LockPickerView* shown : window_->findChildren<LockPickerView*>())
          if (shown->isVisible()) picker = shown;
        return picker != nullptr;
      }));
      // The picker is drawn over the window and outlives the page.
      if (way.picker == Picker::closePage) delete screen;
      picker->close();
    }
    // Closed dialogs linger hidden until they are deleted.
    const auto anyShown = [this](auto* none) {
      for (auto* overlay : window_->findChildren<std::remove_pointer_t<decltype(none)>*>())
        if (overlay->isVisible()) return true;
      return false;
    };
    ASSERT_TRUE(testkit::spinUntil([&] {
      return script.titles.size() == qsizetype(way.answers.size()) &&
             !anyShown(static_cast<PinDialog*>(nullptr)) &&
             !anyShown(static_cast<LockPickerView*>(nullptr));
    }));
    testkit::spin(20);
    EXPECT_TRUE(wasUnlocked);
    EXPECT_FALSE(scope_->parentalUnlocked().state());
    PinDialogScript next(window_.get(), {{"", Close::CancelButton}});
    EXPECT_FALSE(runTask(ensureContentUnlocked(window_.get(), *gate_, lockedChannel)));
    EXPECT_EQ(next.titles, QStringList{QStringLiteral("enter_pin")});
    delete screen;
    testkit::spin(10);
  }
}

}  // namespace
