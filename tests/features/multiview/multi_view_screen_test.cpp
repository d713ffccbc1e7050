/*
 * Tests MultiViewScreen, the grid whose tiles each play a chosen live channel. It covers ending a
 * running mini player, tile shape and the 2/4 grid choice, and locale digits on those choices. It
 * also covers which channels the picker offers under the adult and dead-stream settings, the
 * parental PIN for a locked channel, and the error for a channel without a stream. The playback
 * session runs on a fake engine, while the tiles get real engines fed a test clip by the loopback
 * server. Tests seed a five-channel catalog, then drive the picker by finding its visible instance
 * and finishing it with a shown index.
 */
#include <QAbstractItemModel>
#include <QDBusConnection>
#include <QListView>

#include <algorithm>

#include "storage/profile_store.h"
#include "features/favorites/saved_screen_fixture.h"
#include "features/multiview/multi_view_screen.h"
#include "features/navigation/pin_dialog_script.h"
#include "engine/fake_media_engine.h"
#include "engine/media_fixture.h"
#include "player/playback_controller.h"
#include "player/player_root.h"
#include "state/dead_streams_controller.h"
#include "state/flag_provider.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/choice_picker.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// A 30-second green clip. It is served at /green.ts, and SetUp stops when it cannot be made.
const Clip kClip{.seconds = 30, .color = "green"};

// The screen over the app's real state (storage in a temp folder), the playback session on a
// scripted engine, and tiles on real engines fed by the loopback server.
class MultiViewScreenTest : public SavedScreenTest {
 protected:
  void SetUp() override {
    SavedScreenTest::SetUp();
    // An empty clipPath ends every test in the fixture before any media is touched.
    ASSERT_FALSE(clipPath(kClip).isEmpty()) << "ffmpeg could not make the test clip";
    media_.route("/green.ts", tsResponse(clipBytes(kClip)));
    root_ = std::make_unique<PlayerRoot>(
        *scope_, PlayerRoot::Inputs{[](const QString&) -> std::unique_ptr<MediaEngine> {
                                      return std::make_unique<FakeMediaEngine>();
                                    },
                                    QDBusConnection(QStringLiteral("orvane-no-bus"))});
  }

  void TearDown() override {
    // window_ is reset before root_, so widgets under the window go first while the playback
    // controller handed to screens still exists.
    window_.reset();
    root_.reset();
    SavedScreenTest::TearDown();
  }

  // The screen in the scope's texts, or in `texts` where given.
  MultiViewScreen* makeScreen(L10nProvider* texts = nullptr) {
    StateScope& s = *scope_;
    CatalogRepository* repo = &s.catalogRepository();
    L10nProvider* l10n = texts ? texts : &s.l10n();
    // Tiles get quietEngine instances, resolve stream addresses through the catalog repository,
    // and phrase errors with the chosen texts, so makeScreen(&texts) shows that provider's
    // strings.
    MultiViewSlots::Deps engines{
        .makeEngine = [] { return quietEngine(); },
        .resolveUrl = [repo](MediaItem m) { return repo->resolveStreamUrl(std::move(m)); },
        .friendlyError =
            [l10n](const QString& text) { return PlayerSession::friendlyError(text, l10n->state()); },
    };
    auto* screen = new MultiViewScreen(
        MultiViewScreen::Inputs{s.catalog(), s.contentFilters(), storage_, *l10n, *gate_,
                                root_->playbackController(), std::move(engines), [] {}});
    show(screen);
    return screen;
  }

  // "Kanal 1" in the news, "Gece" with a plain name in an adult category, "XXX Kanal" adult by
  // name, "Kanal 4" in the news and "Kanal 5" without any stream address.
  CatalogSnapshot seed() {
    CatalogSnapshot catalog;
    catalog.liveCategories = {Category{QStringLiteral("news"), QStringLiteral("Haber")},
                              Category{QStringLiteral("x"), QStringLiteral("XXX Adult")}};
    const QString url = media_.url(QStringLiteral("/green.ts")).toString();
    // Every channel uses the same clip address with its own ?c=<id> suffix, so all play one file,
    // yet c4 can be marked dead alone.
    const auto add = [&](const char* id, const char* name, const char* category, bool withUrl) {
      MediaItem m = item(QLatin1String(id), ContentType::live, QString::fromUtf8(name),
                         QLatin1String(category));
      // Addresses of their own: a dead mark is per address.
      if (withUrl) m.streamUrl = url + QStringLiteral("?c=") + QLatin1String(id);
      catalog.liveStreams.append(m);
    };
    add("c1", "Kanal 1", "news", true);
    add("c2", "Gece", "x", true);
    add("c3", "XXX Kanal", "news", true);
    add("c4", "Kanal 4", "news", true);
    add("c5", "Kanal 5", "news", false);
    loadCatalog(catalog);
    return catalog;
  }

  // Activates a tile with the select key and waits for the channel picker.
  SearchablePickerDialog* openPicker(MultiViewScreen* screen, int tile) {
    screen->tiles()[tile]->setFocus();
    QTest::keyClick(screen->tiles()[tile], Qt::Key_Return);
    return shownPicker(true);
  }

  // The picker on show, waiting for one to appear (`wait`) or not.
  SearchablePickerDialog* shownPicker(bool wait) {
    SearchablePickerDialog* dialog = nullptr;
    // Keeps the last visible picker among the window's children, so a hidden earlier dialog is
    // never returned.
    const auto find = [&] {
      dialog = nullptr;
      for (SearchablePickerDialog* d : window_->findChildren<SearchablePickerDialog*>())
        if (d->isVisible()) dialog = d;
      return dialog != nullptr;
    };
    if (wait) {
      // The wait's result is ignored; if no picker shows, the null return fails the caller's
      // assertion.
      testkit::spinUntil(find);
    } else {
      find();
    }
    return dialog;
  }

  static QStringList offered(SearchablePickerDialog* dialog) {
    QStringList names;
    const QAbstractItemModel* model = dialog->list()->model();
    // Reads the display text of column 0 in the dialog's row order.
    for (int r = 0; r < model->rowCount(); ++r) names << model->index(r, 0).data().toString();
    return names;
  }

  // Picks the channel named `name` in tile `tile`.
  void pick(MultiViewScreen* screen, int tile, const QString& name) {
    SearchablePickerDialog* dialog = openPicker(screen, tile);
    ASSERT_NE(dialog, nullptr);
    // row indexes the offered names; shownIndexes maps it to the value finish expects, which can
    // differ from the row once the list is filtered.
    const int row = offered(dialog).indexOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    dialog->finish(dialog->shownIndexes().at(row));
  }

  testkit::LoopbackServer media_;
  std::unique_ptr<PlayerRoot> root_;
};

// A mini player running before the screen opens must be released, leaving the controller idle with
// no player. The four tiles then start empty and visible, and the first takes focus. Tiles keep a
// 1.6 ratio two to a row, and the 2 choice hides tiles 2 and 3.
TEST_F(MultiViewScreenTest, OpensWithFourEmptyTilesAndEndsTheMiniPlayer) {
  seed();
  PlaybackController& playback = root_->playbackController();
  PlayerArgs args;
  args.item = item(QStringLiteral("c1"), ContentType::live, QStringLiteral("Kanal 1"));
  args.title = args.item.name;
  playback.acquire(args);
  playback.updateSessionMeta(args, args.title);
  playback.shrinkToMini();
  ASSERT_EQ(playback.mode(), PlaybackMode::mini);

  MultiViewScreen* screen = makeScreen();
  ASSERT_TRUE(testkit::spinUntil([&] { return playback.mode() == PlaybackMode::idle; }));
  EXPECT_EQ(playback.player(), nullptr);
  ASSERT_EQ(screen->tiles().size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(screen->tiles()[i]->isVisible());
    EXPECT_TRUE(screen->tileName(i).isEmpty());
  }
  EXPECT_TRUE(testkit::spinUntil([&] { return screen->tiles()[0]->hasFocus(); }));
  // The tiles are 1.6 times as wide as high, two to a row.
  const QRect first = screen->tiles()[0]->geometry();
  // The width over height must be within 0.02 of 1.6, as in 480×300.
  EXPECT_NEAR(double(first.width()) / first.height(), 1.6, 0.02);
  EXPECT_EQ(screen->tiles()[1]->geometry().top(), first.top());

  // The "2" choice hides the lower row.
  QTest::mouseClick(screen->gridChoices()[0], Qt::LeftButton);
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->slots().gridCount() == 2; }));
  EXPECT_FALSE(screen->tiles()[2]->isVisible());
  EXPECT_FALSE(screen->tiles()[3]->isVisible());
}

// The grid choices are written in the viewer's digits.
TEST_F(MultiViewScreenTest, TheGridChoicesAreWrittenInTheViewersDigits) {
  const struct {
    const char* language;
    const char16_t* two;
    const char16_t* four;
  } cases[] = {{"ar", u"\u0662", u"\u0664"}, {"en", u"2", u"4"}};
  // One provider on the scope's locale with the real tables, shared by both cases; each case only
  // switches the locale.
  L10nProvider texts(scope_->locale(), runTask(loadI18nMaps()));
  for (const auto& c : cases) {
    runTask(scope_->locale().setLocale(QLatin1String(c.language)));
    // The unique_ptr deletes each case's screen before the next case makes its own.
    std::unique_ptr<MultiViewScreen> screen(makeScreen(&texts));
    ASSERT_EQ(screen->gridChoices().size(), 2);
    EXPECT_EQ(screen->gridChoices()[0]->child()->accessibleName(), QString::fromUtf16(c.two))
        << c.language;
    EXPECT_EQ(screen->gridChoices()[1]->child()->accessibleName(), QString::fromUtf16(c.four))
        << c.language;
  }
}

// Hiding adult content drops channels in adult categories even when their own names are plain;
// hiding dead streams drops the ones marked dead.
TEST_F(MultiViewScreenTest, ThePickerOffersOnlyTheChannelsTheSettingsLetThrough) {
  const CatalogSnapshot catalog = seed();
  // liveStreams[3] is c4, Kanal 4; its dead mark only matters once hideDead is on.
  runTask(scope_->deadStreams().markDead(catalog.liveStreams[3]));
  struct Case {
    bool hideAdult;
    bool hideDead;
    QStringList expected;
  };
  // Gece drops under hideAdult through its adult category, and XXX Kanal by its name. Kanal 4
  // drops under hideDead, while Kanal 5 is offered although it has no address. Names are sorted
  // before comparing, so the order does not matter.
  const QList<Case> cases = {
      {false, false, {"Gece", "Kanal 1", "Kanal 4", "Kanal 5", "XXX Kanal"}},
      {true, false, {"Kanal 1", "Kanal 4", "Kanal 5"}},
      {true, true, {"Kanal 1", "Kanal 5"}},
  };
  MultiViewScreen* screen = makeScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.join(QLatin1Char(',')).toStdString());
    runTask(scope_->hideAdult().set(c.hideAdult));
    runTask(scope_->hideDeadStreams().set(c.hideDead));
    ASSERT_TRUE(memoSettled());
    SearchablePickerDialog* dialog = openPicker(screen, 0);
    ASSERT_NE(dialog, nullptr);
    QStringList names = offered(dialog);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected);
    // finish(-1) closes the picker without a choice, which must leave tile 0 empty. The wait stops
    // the next case from finding this dialog.
    dialog->finish(-1);
    ASSERT_TRUE(testkit::spinUntil([&] { return !shownPicker(false); }));
    EXPECT_FALSE(screen->slots().slot(0).item.has_value());
  }
}

TEST_F(MultiViewScreenTest, ALockedChannelAsksForThePinAndARefusalKeepsTheTile) {
  seed();
  runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
  runTask(scope_->lockedChannels().setIds({QStringLiteral("c1")}));
  MultiViewScreen* screen = makeScreen();

  {
    // This script answers with Escape and no entry. Its block ends before the accepting script, so
    // only one script is active at a time.
    PinDialogScript refuse(window_.get(), {{QString(), Close::Escape}});
    pick(screen, 0, QStringLiteral("Kanal 1"));
    ASSERT_TRUE(testkit::spinUntil([&] { return refuse.titles.size() == 1; }));
    // A short spin lets a late pick land, so the empty-slot check cannot pass too early.
    testkit::spin(50);
    EXPECT_FALSE(screen->slots().slot(0).item.has_value());
  }
  PinDialogScript accept(window_.get(), {{QStringLiteral("1234"), Close::Submit}});
  pick(screen, 0, QStringLiteral("Kanal 1"));
  ASSERT_TRUE(testkit::spinUntil([&] { return screen->tileShowsVideo(0); },
                                 std::chrono::seconds(20)));
  EXPECT_EQ(accept.titles.size(), 1);
  EXPECT_EQ(screen->tileName(0), QStringLiteral("Kanal 1"));
  // The PIN opened this channel only.
  EXPECT_FALSE(scope_->parentalUnlocked().state());
}

// Kanal 5 has no stream address. The tile shows its name with a message, shows no video, and is
// not left loading.
TEST_F(MultiViewScreenTest, AChannelWithoutAStreamShowsTheErrorUnderItsName) {
  seed();
  MultiViewScreen* screen = makeScreen();
  pick(screen, 1, QStringLiteral("Kanal 5"));
  ASSERT_TRUE(testkit::spinUntil([&] { return !screen->tileMessage(1).isEmpty(); }));
  EXPECT_EQ(screen->tileName(1), QStringLiteral("Kanal 5"));
  EXPECT_FALSE(screen->tileShowsVideo(1));
  EXPECT_FALSE(screen->slots().slot(1).loading);
}

}  // namespace
