/*
 * Checks LockPickerView, which lists lockable rows per section under tabs. The view has a search
 * field, a locked-only filter, a per-section adult picker and an async save callback. The fixture
 * opens views over a context widget and counts both saves and closed signals. failSave_ makes the
 * save callback throw. With a default L10n the texts checked are the keys themselves.
 */
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <stdexcept>

#include "features/settings/lock_picker_view.h"
#include "run_task.h"
#include "ui/focus/focusable_tile.h"
#include "ui/transient_notice.h"

using namespace orvane;
using orvane::testkit::runTask;

namespace {

// Title and search hint come from the key. The adult picker is a coroutine that returns the given
// set of ids.
LockPickerSection section(const char* key, QList<LockPickerItem> items, QStringList locked,
                          QSet<QString> adult = {}) {
  LockPickerSection s;
  s.sectionKey = QString::fromLatin1(key);
  s.title = s.sectionKey;
  s.searchHint = QStringLiteral("search ") + s.sectionKey;
  s.items = std::move(items);
  s.initiallyLocked = std::move(locked);
  s.adultPicker = [adult]() -> QCoro::Task<QSet<QString>> { co_return adult; };
  return s;
}

class LockPickerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 800);
    context_ = new QWidget(window_.get());
    window_->show();
  }

  // The callback counts and records the result before it may throw, so a failed save is still
  // counted.
  LockPickerView* open(QList<LockPickerSection> sections) {
    auto* view = new LockPickerView(
        context_, L10n(), QStringLiteral("Locks"), QStringLiteral("Pick"), std::move(sections),
        [this](LockPickerResult result) -> QCoro::Task<void> {
          ++saves_;
          saved_ = result;
          if (failSave_) throw std::runtime_error("disk full");
          co_return;
        });
    QObject::connect(view, &LockPickerView::closed, [this] { ++closes_; });
    return view;
  }

  // "ghost" is a locked id with no row, and it still counts as locked.
  QList<LockPickerSection> twoSections() {
    return {section("cats", {{"a", "Alpha", false}, {"x", "Xtra", true}}, {"a", "ghost"}, {"x"}),
            section("chs", {{"1", "One", false}, {"2", "Two", true}}, {"1"}, {"2"})};
  }

  std::unique_ptr<QWidget> window_;
  QWidget* context_ = nullptr;
  int saves_ = 0;
  int closes_ = 0;
  bool failSave_ = false;
  LockPickerResult saved_;
};

// Three locked at start: a, ghost and 1. Toggling row 1 appends x. clearSection() empties only the
// current tab, section 0, which leaves 1.
TEST_F(LockPickerViewTest, CountsIncludeIdsWithoutRowsAndClearDropsThemInOneSectionOnly) {
  QPointer<LockPickerView> view = open(twoSections());
  EXPECT_EQ(view->totalLocked(), 3);
  EXPECT_EQ(view->countText(), QStringLiteral("locked_count").replace("{n}", "3"));
  EXPECT_EQ(view->tabTiles().size(), 2);
  EXPECT_EQ(view->rows().rowCount(), 2);
  EXPECT_TRUE(view->rows().data(view->rows().index(0), LockRowsModel::LockedRole).toBool());

  view->toggleRow(1);  // "Xtra" locks
  EXPECT_EQ(view->lockedOf(0).ids(), (QStringList{"a", "ghost", "x"}));
  view->clearSection();
  EXPECT_EQ(view->lockedOf(0).size(), 0);
  EXPECT_EQ(view->lockedOf(1).ids(), (QStringList{"1"}));
  EXPECT_EQ(view->totalLocked(), 1);
  delete view.data();
}

// The query "alp" leaves one row. Switching tabs resets the query and the locked-only filter but
// keeps every section's choices. pickAdult adds only section 1's adult id "2".
TEST_F(LockPickerViewTest, SwitchingTabsClearsQueryAndFilterButKeepsChoices) {
  QPointer<LockPickerView> view = open(twoSections());
  view->searchField()->setText(QStringLiteral("alp"));
  EXPECT_EQ(view->rows().rowCount(), 1);
  view->setLockedOnly(true);
  view->switchTab(1);
  EXPECT_EQ(view->tab(), 1);
  EXPECT_TRUE(view->searchField()->text().isEmpty());
  EXPECT_EQ(view->searchField()->placeholderText(), QStringLiteral("search chs"));
  EXPECT_EQ(view->rows().rowCount(), 2);  // filter back to "all"
  runTask(view->pickAdult());             // adds to this section only
  EXPECT_EQ(view->lockedOf(1).ids(), (QStringList{"1", "2"}));
  EXPECT_EQ(view->lockedOf(0).ids(), (QStringList{"a", "ghost"}));
  view->switchTab(0);
  EXPECT_EQ(view->lockedOf(0).ids(), (QStringList{"a", "ghost"}));
  delete view.data();
}

// With a single section there are no tabs. Return on the current row toggles its lock.
TEST_F(LockPickerViewTest, ASingleSectionHasNoTabsAndItsRowsToggleByKey) {
  QPointer<LockPickerView> view = open({section("cats", {{"a", "Alpha", false}}, {})});
  EXPECT_TRUE(view->tabTiles().isEmpty());
  QListView* list = view->listView();
  list->setCurrentIndex(view->rows().index(0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(view->lockedOf(0).contains(QStringLiteral("a")));
  delete view.data();
}

// Closing emits closed without calling the save callback. qWait(0) lets queued events run before
// counting. Saving reports every section in order, ghost included, then closes.
TEST_F(LockPickerViewTest, ClosingCallsNothingBackAndSaveReportsEverySectionInOrder) {
  QPointer<LockPickerView> view = open(twoSections());
  view->toggleRow(1);
  QTest::keyClick(view->closeButton(), Qt::Key_Return);
  QTest::qWait(0);
  EXPECT_EQ(saves_, 0);
  EXPECT_EQ(closes_, 1);

  view = open(twoSections());
  runTask(view->save());
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(closes_, 2);
  EXPECT_EQ(saved_, (LockPickerResult{{"cats", {"a", "ghost"}}, {"chs", {"1"}}}));
}

// The adult picker checks the busy state from inside, tries to close by call and by Escape while
// busy, and then throws. The exception leaves pickAdult, but the view survives with its locks
// unchanged. A failing save keeps the view open, gives the controls back and shows error_generic.
// The next good save closes it.
TEST_F(LockPickerViewTest, WhileBusyNothingReactsAndAFailingSaveGivesTheControlsBack) {
  QPointer<LockPickerView> view;
  bool checkedWhileBusy = false;
  QList<LockPickerSection> sections = twoSections();
  sections[0].adultPicker = [&]() -> QCoro::Task<QSet<QString>> {
    checkedWhileBusy = view->isBusy() && !view->closeButton()->isEnabled() &&
                       !view->saveButton()->isEnabled() && !view->searchField()->isEnabled();
    view->close();  // ignored while busy
    QTest::keyClick(view, Qt::Key_Escape);
    throw std::runtime_error("finder failed");
    co_return {};
  };
  view = open(sections);
  EXPECT_THROW(runTask(view->pickAdult()), std::runtime_error);
  EXPECT_TRUE(checkedWhileBusy);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->isBusy());
  EXPECT_EQ(view->lockedOf(0).ids(), (QStringList{"a", "ghost"}));

  failSave_ = true;
  runTask(view->save());
  ASSERT_TRUE(view);
  EXPECT_EQ(closes_, 0);
  EXPECT_FALSE(view->isBusy());
  EXPECT_TRUE(view->saveButton()->isEnabled());
  EXPECT_TRUE(view->closeButton()->isEnabled());
  ASSERT_NE(TransientNotice::current(context_), nullptr);
  EXPECT_EQ(TransientNotice::current(context_)->text(), QStringLiteral("error_generic"));

  failSave_ = false;
  runTask(view->save());
  // Two saves counted, because the failed save reached the callback before throwing.
  EXPECT_EQ(saves_, 2);
  EXPECT_EQ(closes_, 1);
}

}  // namespace
