/*
 * Tests the single-choice sheet and the searchable picker by starting each picker as a coroutine
 * task on a shown, active window, finding the widget it opened, driving it with simulated clicks
 * and keys, and then running the task to read its answer. The order matters: the task is created
 * first, the widget is inspected and used while it waits, and runTask comes last. The
 * free-standing hits test checks the filter function directly, with no window.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "run_task.h"
#include "ui/adaptive_text_field.h"
#include "ui/choice_picker.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testkit;

namespace {

class ChoicePickerTest : public ::testing::Test {
 protected:
  // Focus checks and key clicks need an active window, so SetUp waits for activation; if
  // activation fails, the ASSERT stops the test before it starts.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  template <typename T>
  T* open() const {
    // Returns the first child of that type whether or not it is visible, so it only identifies the
    // right widget when a single picker has been opened on the window.
    return window_->findChild<T*>();
  }
  // The one shown now (a closed one may linger until deleted).
  SearchablePickerDialog* shownDialog() const {
    for (auto* d : window_->findChildren<SearchablePickerDialog*>())
      if (d->isVisible()) return d;
    return nullptr;
  }

  std::unique_ptr<QWidget> window_;
};

TEST_F(ChoicePickerTest, AnEmptyChoiceListOpensNothingAndAnswersNone) {
  // With no items, no sheet is created and the task can finish with nullopt at once; the check
  // runs before runTask, so the sheet must already be absent right after the call.
  QCoro::Task<std::optional<int>> picking =
      showChoicePicker<int>(window_.get(), {}, QStringLiteral("Uyku"));
  EXPECT_EQ(open<ChoiceSheet>(), nullptr);
  EXPECT_EQ(runTask(std::move(picking)), std::nullopt);
}

TEST_F(ChoicePickerTest, ARowAnswersWithItsValueAndDismissingAnswersNone) {
  // Each item is value, label, optional subtitle and a selected flag; more than one item may be
  // flagged.
  const QList<ChoiceItem<double>> items = {
      {0.5, QStringLiteral("0.5x")},
      {1.0, QStringLiteral("1x"), QStringLiteral("Normal"), true},
      {2.0, QStringLiteral("2x"), std::nullopt, true},
  };
  QCoro::Task<std::optional<double>> picking =
      showChoicePicker(window_.get(), items, QStringLiteral("Hız"));
  ChoiceSheet* sheet = open<ChoiceSheet>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->rows().size(), 3);
  // Both rows marked selected show the mark; a subtitle gives a second line.
  EXPECT_FALSE(sheet->rows()[0]->property("selected").toBool());
  EXPECT_TRUE(sheet->rows()[1]->property("selected").toBool());
  EXPECT_TRUE(sheet->rows()[2]->property("selected").toBool());
  // The row with a subtitle takes two lines, so its height hint is larger than the row without
  // one.
  EXPECT_GT(sheet->rows()[1]->sizeHint().height(), sheet->rows()[0]->sizeHint().height());
  QTest::mouseClick(sheet->rows()[2], Qt::LeftButton);
  EXPECT_EQ(runTask(std::move(picking)), 2.0);

  QCoro::Task<std::optional<double>> dismissed =
      showChoicePicker(window_.get(), items, QStringLiteral("Hız"));
  ASSERT_NE(open<ChoiceSheet>(), nullptr);
  QTest::keyClick(open<ChoiceSheet>(), Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(dismissed)), std::nullopt);
}

// A picker torn down with its window (the page went) still answers whoever waits for it: none.
TEST_F(ChoicePickerTest, APickerGoneWithItsWindowAnswersNone) {
  QCoro::Task<std::optional<int>> sheet =
      showChoicePicker<int>(window_.get(), {{1, QStringLiteral("Bir")}}, QStringLiteral("Ses"));
  ASSERT_NE(open<ChoiceSheet>(), nullptr);
  QCoro::Task<std::optional<QString>> search = showSearchablePicker<QString>(
      window_.get(), {QStringLiteral("a"), QStringLiteral("b")},
      [](const QString& label) { return label; }, QStringLiteral("Kanal"));
  ASSERT_NE(open<SearchablePickerDialog>(), nullptr);
  // Deleting the window deletes both pickers. Both tasks still finish with nullopt, and kLongWait
  // gives the teardown time to reach them.
  window_.reset();
  EXPECT_EQ(runTask(std::move(sheet), orvane::testkit::kLongWait), std::nullopt);
  EXPECT_EQ(runTask(std::move(search), orvane::testkit::kLongWait), std::nullopt);
}

// The filter trims only the ends of a query and keeps inner spaces. "r k" hits only "Spor Kanal",
// because "SPORKANAL" has no space. Lower-casing each code point lets both "istan" and "İST" hit
// "İstanbul Haber".
TEST(SearchablePickerHits, QueriesAreTrimmedAndLowerCasedPerCodePoint) {
  const QStringList labels = {QStringLiteral("İstanbul Haber"), QStringLiteral("Spor Kanal"),
                              QStringLiteral("Sinema Kanal 2"), QStringLiteral("SPORKANAL")};
  const struct {
    const char* query;
    QList<int> hits;
  } cases[] = {
      {"", {0, 1, 2, 3}},   {"   ", {0, 1, 2, 3}}, {"kanal", {1, 2, 3}},
      {"  KANAL ", {1, 2, 3}}, {"r k", {1}},        {"istan", {0}},
      {"İST", {0}},         {"ANBU", {0}},         {"nothing", {}},
  };
  // Compared as std::vector: QList's == hands two empty lists' null data to memcmp.
  const auto vec = [](const QList<int>& list) { return std::vector<int>(list.begin(), list.end()); };
  // Streaming the query names the failing case in the output.
  for (const auto& c : cases)
    EXPECT_EQ(vec(searchablePickerHits(labels, QString::fromUtf8(c.query))), vec(c.hits)) << c.query;
}

TEST_F(ChoicePickerTest, TheSearchablePickerFiltersAsTypedAndAnswersWithTheItem) {
  const QStringList channels = {QStringLiteral("Haber 1"), QStringLiteral("Spor 1"),
                                QStringLiteral("Spor 2")};
  QCoro::Task<std::optional<QString>> picking = showSearchablePicker<QString>(
      window_.get(), channels, [](const QString& s) { return s; }, QStringLiteral("Kanallar"),
      QStringLiteral("Spor 2"));
  // The trailing "Spor 2" argument marks that entry: it becomes the list's current row and the
  // only checked one.
  auto* dialog = open<SearchablePickerDialog>();
  ASSERT_NE(dialog, nullptr);
  // The list holds the focus, not the search field, on the marked entry.
  EXPECT_EQ(QApplication::focusWidget(), dialog->list());
  EXPECT_EQ(dialog->list()->currentIndex().row(), 2);
  EXPECT_TRUE(dialog->list()->model()->index(2, 0).data(Qt::CheckStateRole).toBool());
  EXPECT_FALSE(dialog->list()->model()->index(0, 0).data(Qt::CheckStateRole).toBool());

  QLineEdit* edit = dialog->searchField()->lineEdit();
  edit->setFocus();
  // "SPOR" keeps rows 1 and 2, and adding " 2" narrows them to row 2, so the shown indexes follow
  // each keystroke.
  QTest::keyClicks(edit, QStringLiteral("SPOR"));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(dialog->shownIndexes(), (QList<int>{1, 2}));
  QTest::keyClicks(edit, QStringLiteral(" 2"));
  EXPECT_EQ(dialog->shownIndexes(), (QList<int>{2}));
  // Down in the search field moves focus to the list, so Return there chooses the current row.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), dialog->list());
  QTest::keyClick(dialog->list(), Qt::Key_Return);
  EXPECT_EQ(runTask(std::move(picking)), QStringLiteral("Spor 2"));
}

TEST_F(ChoicePickerTest, EveryActivationKeyChoosesTheCurrentRowOfTheSearchablePicker) {
  const QStringList channels = {QStringLiteral("Haber 1"), QStringLiteral("Spor 1"),
                                QStringLiteral("Spor 2")};
  // Each pass opens a new dialog. Earlier dialogs may linger hidden until deleted, so shownDialog
  // picks the visible one rather than the first child. Enter is sent with KeypadModifier, as a
  // keypad Enter.
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    QCoro::Task<std::optional<QString>> picking = showSearchablePicker<QString>(
        window_.get(), channels, [](const QString& s) { return s; }, QStringLiteral("Kanallar"));
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Down moves from row 0 to row 1, so every key should answer "Spor 1".
    QTest::keyClick(dialog->list(), Qt::Key_Down);
    EXPECT_EQ(dialog->list()->currentIndex().row(), 1);
    QTest::keyClick(dialog->list(), key,
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(runTask(std::move(picking)), QStringLiteral("Spor 1"));
  }
  // In the search field Space is a character, not a choice.
  QCoro::Task<std::optional<QString>> typing = showSearchablePicker<QString>(
      window_.get(), channels, [](const QString& s) { return s; }, QStringLiteral("Kanallar"));
  auto* dialog = shownDialog();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* edit = dialog->searchField()->lineEdit();
  edit->setFocus();
  // The space goes into the query: only row 2 is shown, and the dialog stays open until Escape.
  QTest::keyClicks(edit, QStringLiteral("spor 2"));
  EXPECT_EQ(dialog->shownIndexes(), (QList<int>{2}));
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(typing)), std::nullopt);
}

TEST_F(ChoicePickerTest, AnEmptySearchablePickerStillOpensAndEscapeAnswersNone) {
  QCoro::Task<std::optional<QString>> picking = showSearchablePicker<QString>(
      window_.get(), {}, [](const QString& s) { return s; }, QStringLiteral("Kanallar"));
  auto* dialog = open<SearchablePickerDialog>();
  ASSERT_NE(dialog, nullptr);
  // A picker with no items still opens, with an empty list, unlike the choice sheet.
  EXPECT_TRUE(dialog->shownIndexes().isEmpty());
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(picking)), std::nullopt);
}

}  // namespace
