/*
 * Checks ParentalLockFlows end to end. PinDialogScript answers the PIN prompts in order and
 * records their titles. The flows toggle the adult lock and hiding, change the PIN, and open
 * LockPickerView to manage locks. The fixture builds a ParentalGate, a window with a page and a
 * stored PIN of 1234. saveThePickerWhenItOpens lets a check choose and save in a picker while the
 * awaited manageLocks call is still running.
 */
#include <QFile>

#include "storage/profile_store.h"
#include "features/navigation/pin_dialog_script.h"
#include "features/settings/parental_fixture.h"
#include "features/settings/lock_picker_view.h"
#include "features/settings/parental_lock_flows.h"
#include "state/playlists_controller.h"
#include "ui/transient_notice.h"
#include "run_task.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

class ParentalLockFlowsTest : public ParentalScopeTest {
 protected:
  // PIN 1234 is stored before the flows are built, so every scripted prompt can be checked against
  // it.
  void SetUp() override {
    ParentalScopeTest::SetUp();
    gate_ = std::make_unique<ParentalGate>(
        ParentalGate{scope_->catalog(), scope_->contentFilters(), storage_, scope_->l10n()});
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 800);
    page_ = new QWidget(window_.get());
    window_->show();
    runTask(storage_->profiles().setParentalPin(QStringLiteral("1234")));
    flows_ = std::make_unique<ParentalLockFlows>(page_, *gate_, stores());
  }

  // Torn down in reverse order of building: flows before the window with their page, and the
  // window before the gate.
  void TearDown() override {
    flows_.reset();
    window_.reset();
    gate_.reset();
    ParentalScopeTest::TearDown();
  }

  // Reads the lock decision through the gate, as the app does.
  bool locked(const MediaItem& item) { return isMediaLockedFromRef(*gate_, item); }

  // Saves what the picker shows at once, when it shows.
  void saveThePickerWhenItOpens(std::function<void(LockPickerView*)> choose) {
    // A zero-delay timer starts polling from the event loop that runTask spins while manageLocks
    // is awaited.
    QTimer::singleShot(0, page_, [this, choose] { pollPicker(choose); });
  }
  // Takes the last visible picker, or checks again in 5 ms. The save is started without being
  // awaited, because the caller is already blocked in runTask.
  void pollPicker(std::function<void(LockPickerView*)> choose) {
    LockPickerView* view = nullptr;
    for (LockPickerView* open : window_->findChildren<LockPickerView*>())
      if (open->isVisible()) view = open;
    if (!view) {
      QTimer::singleShot(5, page_, [this, choose] { pollPicker(choose); });
      return;
    }
    choose(view);
    fireAndForget(view->save(), "test save");
  }

  std::unique_ptr<ParentalGate> gate_;
  std::unique_ptr<QWidget> window_;
  QPointer<QWidget> page_;
  std::unique_ptr<ParentalLockFlows> flows_;
};

// Turning off a lock that is already off asks no PIN. The wrong PIN 9999 changes nothing. The
// right one turns hiding on, which turns the adult lock on too, and two prompts were shown in all.
TEST_F(ParentalLockFlowsTest, SwitchesAskThePinOnlyForARealChange) {
  PinDialogScript script(window_.get(), {{"9999", Close::Submit}, {"1234", Close::Submit}});
  runTask(flows_->setAdultLock(false));  // already off
  EXPECT_TRUE(script.titles.isEmpty());
  runTask(flows_->setHideAdult(true));  // wrong PIN
  EXPECT_FALSE(hideAdult());
  EXPECT_FALSE(lockAdult());
  runTask(flows_->setHideAdult(true));
  EXPECT_EQ(script.titles.size(), 2);
  EXPECT_TRUE(hideAdult());
  EXPECT_TRUE(lockAdult());
  EXPECT_FALSE(unlocked());
}

// The first prompt takes the current PIN and the second the new one, which is then stored.
TEST_F(ParentalLockFlowsTest, ChangingThePinNeedsTheCurrentOne) {
  PinDialogScript script(window_.get(), {{"1234", Close::Submit}, {"5678", Close::Submit}});
  runTask(flows_->setPin());
  EXPECT_TRUE(runTask(storage_->profiles().parentalPinMatches(QStringLiteral("5678"))));
  EXPECT_EQ(script.titles.size(), 2);
}

// The PIN is asked first. With no catalogue shown, no picker opens; only the select_category
// notice appears.
TEST_F(ParentalLockFlowsTest, ManagingLocksWithoutACatalogueOnlyShowsANotice) {
  PinDialogScript script(window_.get(), {{"1234", Close::Submit}});
  runTask(flows_->manageLocks());
  EXPECT_EQ(window_->findChild<LockPickerView*>(), nullptr);
  ASSERT_NE(TransientNotice::current(page_), nullptr);
  EXPECT_EQ(TransientNotice::current(page_)->text(), QStringLiteral("select_category"));
}

// While the adult lock is on, every adult entry of the catalogue shown is locked, whatever ids
// were stored when it was turned on.
TEST_F(ParentalLockFlowsTest, TheAdultLockHoldsForAdultContentThatCameAfterIt) {
  const MediaItem adultMovie = channel("m2", "Late Film", QStringLiteral("vx"), ContentType::vod);
  const MediaItem adultLive = channel("c2", "Night Show", QStringLiteral("lx"));
  const MediaItem plain = channel("c1", "Morning News", QStringLiteral("news"));

  // Turned on with no catalogue loaded: nothing is added, yet a catalogue loaded later is locked.
  PinDialogScript script(window_.get(), {{"1234", Close::Submit}, {"1234", Close::Submit}});
  runTask(flows_->setAdultLock(true));
  ASSERT_TRUE(lockAdult());
  EXPECT_TRUE(lockedCats().isEmpty());
  showCatalog(mixedLocksCatalog());
  EXPECT_TRUE(locked(adultMovie));
  EXPECT_TRUE(locked(adultLive));
  EXPECT_FALSE(locked(plain));

  // Another profile whose adult categories have other ids.
  CatalogSnapshot other = mixedLocksCatalog(QStringLiteral("p2"));
  // The adult category gets the id vx2, so no id stored earlier can match it.
  other.vodCategories[1].id = QStringLiteral("vx2");
  other.vodStreams[1].categoryId = QStringLiteral("vx2");
  showCatalog(other);
  EXPECT_TRUE(locked(other.vodStreams[1]));

  // Turned on by a picker save through one adult channel: adult categories lock too.
  runTask(scope_->lockAdult().setEnabled(false));
  EXPECT_FALSE(locked(adultMovie));
  // On the channels tab, clears the section, searches "Night" and locks its only row, c2.
  saveThePickerWhenItOpens([](LockPickerView* view) {
    view->switchTab(1);
    view->clearSection();
    view->setQuery(QStringLiteral("Night"));
    view->toggleRow(0);
  });
  runTask(flows_->manageLocks());
  EXPECT_TRUE(lockAdult());
  EXPECT_EQ(lockedChs(), (QStringList{"c2"}));
  EXPECT_TRUE(locked(other.vodStreams[1]));
  EXPECT_FALSE(locked(plain));
}

// An m3u file is rewritten between refreshes. The adult group "XXX Night" appears only after the
// lock is on, and only its channel is locked.
TEST_F(ParentalLockFlowsTest, ARefreshThatBringsANewAdultCategoryIsLocked) {
  const QString path = tempPath(QStringLiteral("list.m3u"));
  // The ASSERT inside the lambda leaves only the lambda.
  const auto write = [&](const QByteArray& body) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
  };
  write("#EXTM3U\n#EXTINF:-1 group-title=\"News\",Morning News\nhttp://127.0.0.1:9/a.ts\n");
  runTask(scope_->playlists().add(fileProfile(QStringLiteral("f1"), path)));
  runTask(storage_->profiles().setActivePlaylistId(QStringLiteral("f1")));
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("f1")));
  runTask(scope_->catalog().forceRefresh());
  ASSERT_NE(scope_->catalog().state().valueOrNull(), nullptr);

  PinDialogScript script(window_.get(), {{"1234", Close::Submit}});
  runTask(flows_->setAdultLock(true));
  ASSERT_TRUE(lockAdult());

  write("#EXTM3U\n#EXTINF:-1 group-title=\"News\",Morning News\nhttp://127.0.0.1:9/a.ts\n"
        "#EXTINF:-1 group-title=\"XXX Night\",Late Show\nhttp://127.0.0.1:9/b.ts\n");
  runTask(scope_->catalog().forceRefresh());
  const CatalogSnapshot* shown = scope_->catalog().state().valueOrNull();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->liveStreams.size(), 2);
  for (const MediaItem& item : shown->liveStreams)
    EXPECT_EQ(locked(item), item.name == QStringLiteral("Late Show")) << item.name.toStdString();
}

// Saving the picker as it opened stores nothing, also where adult content is known only by a
// channel's name or the catalogue has no live categories; a change that unlocks nothing adult
// leaves the adult lock on.
TEST_F(ParentalLockFlowsTest, APickerSaveTurnsTheAdultLockOffOnlyWhenTheViewerUnlocksAdultContent) {
  // No adult category here: c3 is adult only by its name.
  CatalogSnapshot byName;
  byName.playlistId = QStringLiteral("p1");
  byName.liveCategories = {category("news", "News")};
  byName.liveStreams = {channel("c1", "Morning News", QStringLiteral("news")),
                        channel("c3", "Porn Stray", QStringLiteral("news"))};
  // Live categories are removed while the vx movie category stays; it is the one stored in that
  // case.
  CatalogSnapshot noLiveCategories = mixedLocksCatalog();
  noLiveCategories.liveCategories.clear();
  struct Case {
    const char* name;
    CatalogSnapshot catalog;
    QStringList storedCats;
    std::function<void(LockPickerView*)> choose;
    QStringList chsAfter;
  };
  const auto untouched = [](LockPickerView*) {};
  const Case cases[] = {
      {"known by name only, untouched", byName, {}, untouched, {}},
      {"known by name only, a plain channel locked", byName, {},
       [](LockPickerView* view) {
         view->switchTab(1);
         view->setQuery(QStringLiteral("Morning"));
         view->toggleRow(0);
       },
       {"c1"}},
      {"no live categories, untouched", noLiveCategories, {"vx"}, untouched, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showCatalog(c.catalog);
    // The state is reset for every case, since all cases share one fixture.
    runTask(scope_->lockedCategories().setIds(c.storedCats));
    runTask(scope_->lockedChannels().setIds({}));
    runTask(scope_->lockAdult().setEnabled(true));
    runTask(scope_->hideAdult().setEnabled(true));
    PinDialogScript script(window_.get(), {{"1234", Close::Submit}});
    // "untouched" saves the picker as it opened. The second case locks only the plain channel c1.
    saveThePickerWhenItOpens(c.choose);
    runTask(flows_->manageLocks());
    EXPECT_EQ(script.titles.size(), 1);
    EXPECT_TRUE(lockAdult());
    EXPECT_TRUE(hideAdult());
    EXPECT_EQ(lockedCats(), c.storedCats);
    EXPECT_EQ(lockedChs(), c.chsAfter);
    EXPECT_TRUE(locked(c.catalog.liveStreams.last()));  // the adult channel still asks
    EXPECT_FALSE(unlocked());
  }
}

// The picker is drawn over the window; when the window goes with it open, the flow still ends.
TEST_F(ParentalLockFlowsTest, TheLocksFlowEndsWhenThePickerGoesWithItsWindow) {
  showCatalog(mixedLocksCatalog());
  PinDialogScript script(window_.get(), {{"1234", Close::Submit}});
  // The task is started but not awaited yet, so the flow runs until the picker opens.
  QCoro::Task<void> managing = flows_->manageLocks();
  ASSERT_TRUE(testkit::spinUntil([&] { return window_->findChild<LockPickerView*>() != nullptr; }));
  // Deleting the window deletes the picker, its child. The flow must still finish within the long
  // wait, leaving both the unlock state and the adult lock off.
  window_.reset();
  runTask(std::move(managing), orvane::testkit::kLongWait);
  EXPECT_FALSE(unlocked());
  EXPECT_FALSE(lockAdult());
}

}  // namespace
