/*
 * Tests the catalogue filter in two layers. The first is the pure functions that turn
 * CatalogFilterSection values into bar states, sheet rows, close decisions and scroll offsets. The
 * second is the widgets built on them: the phone filter bar and the sheet it opens. FakePage
 * supplies sections the way a movie page would: each sections() call rebuilds them from the
 * current genre and pack, and the onSelect callbacks write back into that state, so the next call
 * shows the choice. The widget tests drive the sheet with real mouse and key events and wait on
 * its closed, rowsRebuilt and scrollSettled signals.
 */
#include "ui/catalog_filter/catalog_filter_rows_model.h"
#include "ui/catalog_filter/catalog_filter_section.h"
#include "ui/catalog_filter/catalog_filter_sheet.h"
#include "ui/catalog_filter/catalog_phone_filter_bar.h"
#include "ui/focus/focusable_tile.h"

#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include "run_task.h"

using namespace orvane;

namespace {

using Kind = CatalogFilterRow::Kind;

// A page with a genre section and, once a genre is chosen, a pack section whose options depend
// on it: what a movie page gives the filter control.
struct FakePage {
  // An empty optional here, and in pack, means the section's all entry is chosen.
  std::optional<QString> genre;
  std::optional<QString> pack;
  // Aksiyon has two packs and Komedi none. Choosing one genre opens a sub-section; choosing the
  // other leaves nothing under it.
  QHash<QString, QStringList> packsOf = {{"Aksiyon", {"Almanya", "Genel"}}, {"Komedi", {}}};
  bool packsLoading = false;
  // Every value passed to either onSelect, in order, so tests can see which choices reached the
  // page.
  QList<std::optional<QString>> picks;

  QList<CatalogFilterSection> sections() {
    CatalogFilterSection genres;
    genres.title = "Türler";
    genres.options = {"Aksiyon", "Komedi"};
    genres.selected = genre;
    genres.allLabel = "Tümü";
    genres.includeAll = true;
    // The callbacks capture this, so the sections, and any source() made from them, must not
    // outlive the page.
    genres.onSelect = [this](const std::optional<QString>& entry) {
      picks << entry;
      genre = entry;
      // A new genre clears the pack, because the old pack belongs to the previous genre's list.
      pack.reset();
    };
    CatalogFilterSection packs;
    packs.title = "Paketler";
    // With no genre chosen, or a genre missing from packsOf, QHash::value yields an empty list.
    packs.options = genre ? packsOf.value(*genre) : QStringList();
    packs.selected = pack;
    packs.allLabel = "Hepsi";
    packs.loading = packsLoading;
    packs.loadingLabel = QStringLiteral("Paketler hazırlanıyor");
    packs.onSelect = [this](const std::optional<QString>& entry) {
      picks << entry;
      pack = entry;
    };
    return {genres, packs};
  }

  CatalogFilterSections source() {
    // The returned callable re-reads the page on every call, so widgets holding it see later
    // changes to genre, pack and packsLoading.
    return [this] { return sections(); };
  }
};

// A lone section with an all entry and no onSelect, for tests that need no page state.
CatalogFilterSection flatSection(QStringList options, std::optional<QString> selected = {}) {
  CatalogFilterSection s;
  s.title = "Kategori";
  s.options = std::move(options);
  s.selected = std::move(selected);
  s.allLabel = "Tümü";
  s.includeAll = true;
  return s;
}

QStringList texts(const QList<CatalogFilterRow>& rows) {
  QStringList out;
  for (const CatalogFilterRow& row : rows) out << row.text;
  return out;
}

// Returns -1 for a missing text; clickRow then builds an invalid index, which its assert catches.
int indexOf(const QList<CatalogFilterRow>& rows, const QString& text) {
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return i;
  }
  return -1;
}

// Clicks the sheet's row that shows `text`, where the viewer sees it.
void clickRow(CatalogFilterSheet* sheet, const QString& text) {
  const QModelIndex index = sheet->model()->index(indexOf(sheet->rows(), text));
  ASSERT_TRUE(index.isValid());
  // visualRect is in viewport coordinates, which is why the click goes to the viewport.
  const QRect rect = sheet->listView()->visualRect(index);
  ASSERT_TRUE(rect.isValid());
  QTest::mouseClick(sheet->listView()->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

TEST(CatalogFilterModel, SelectionAndSummary) {
  CatalogFilterSection s = flatSection({"Aksiyon", "Komedi"});
  // items() lists nullopt, the all entry, first and then the options in order.
  EXPECT_EQ(s.items(), (QList<std::optional<QString>>{std::nullopt, "Aksiyon", "Komedi"}));
  EXPECT_TRUE(s.isSelected(std::nullopt));  // absent: the all entry
  EXPECT_EQ(s.summary(), "Tümü");
  s.selected = QString();  // empty: the all text in the bar, but no marked row
  EXPECT_EQ(s.summary(), "Tümü");
  for (const auto& entry : s.items()) EXPECT_FALSE(s.isSelected(entry));
  s.selected = QStringLiteral("Komedi");
  EXPECT_EQ(s.summary(), "Komedi");
  EXPECT_TRUE(s.isSelected(QStringLiteral("Komedi")));
}

TEST(CatalogFilterModel, BarStates) {
  CatalogFilterSection empty = flatSection({});
  // With no sections, or only sections without options, the bar hides.
  EXPECT_EQ(catalogFilterBarState("Filmler", {}).mode, CatalogFilterBarMode::hidden);
  EXPECT_EQ(catalogFilterBarState("Filmler", {empty, empty}).mode, CatalogFilterBarMode::hidden);

  CatalogFilterSection waiting = flatSection({});
  waiting.loading = true;
  CatalogFilterSection ready = flatSection({"Aksiyon"}, QStringLiteral("Aksiyon"));
  auto state = catalogFilterBarState("Filmler", {ready, waiting});
  // A single section that is loading with no options puts the whole bar into waiting, even beside
  // a ready one.
  EXPECT_EQ(state.mode, CatalogFilterBarMode::waiting);
  EXPECT_EQ(state.text, "Filmler");  // no loading label: the title
  waiting.loadingLabel = QString();
  CatalogFilterSection labelled = waiting;
  labelled.loadingLabel = QStringLiteral("Yükleniyor");
  // The first waiting section has an empty label, so the second one's label is the text shown.
  EXPECT_EQ(catalogFilterBarState("Filmler", {waiting, labelled}).text, "Yükleniyor");

  CatalogFilterSection loadingWithOptions = flatSection({"Komedi"});
  loadingWithOptions.loading = true;  // options already there: not waiting
  state = catalogFilterBarState("Filmler", {ready, loadingWithOptions});
  EXPECT_EQ(state.mode, CatalogFilterBarMode::summary);
  // The summary joins each section's summary with " · "; the second shows its all label because it
  // has no selection.
  EXPECT_EQ(state.text, "Aksiyon · Tümü");
}

TEST(CatalogFilterModel, FlatRowsCloseOnEveryChoice) {
  const auto rows =
      catalogFilterRows({flatSection({"Aksiyon", "Komedi"}, QStringLiteral("Komedi"))});
  // The title comes first as an upper-cased label row, then the all entry and the options.
  EXPECT_EQ(texts(rows), (QStringList{"KATEGORI", "Tümü", "Aksiyon", "Komedi"}));
  EXPECT_EQ(rows[0].kind, Kind::label);
  for (int i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].closes);
    EXPECT_FALSE(rows[i].expandable);
    // Only Komedi, at index 3, is marked selected and serves as the scroll target.
    EXPECT_EQ(rows[i].selected, i == 3);
    EXPECT_EQ(rows[i].scrollTarget, i == 3);
  }
  CatalogFilterSection waiting = flatSection({});
  waiting.loading = true;
  waiting.loadingLabel = QStringLiteral("Yükleniyor");
  const auto waitingRows = catalogFilterRows({waiting});
  // A waiting section yields just its label and one loading row.
  ASSERT_EQ(waitingRows.size(), 2);
  EXPECT_EQ(waitingRows[1].kind, Kind::loading);
  EXPECT_EQ(waitingRows[1].text, "Yükleniyor");
}

TEST(CatalogFilterModel, NestedRowsOpenUnderTheChosenEntry) {
  FakePage page;
  // the all entry of the primary section is selected: its (empty) sub-section shows under it
  auto rows = catalogFilterRows(page.sections());
  // With no genre the pack list is empty, so nothing is nested, yet the chosen all row still
  // counts as expanded and does not close the sheet.
  EXPECT_EQ(texts(rows), (QStringList{"TÜRLER", "Tümü", "Aksiyon", "Komedi"}));
  EXPECT_TRUE(rows[1].expanded);
  EXPECT_FALSE(rows[1].closes);
  // with options, the sub-section shows under the all entry when that is the chosen one
  QList<CatalogFilterSection> underAll = page.sections();
  underAll[1].options = {"Genel"};
  rows = catalogFilterRows(underAll);
  EXPECT_EQ(texts(rows), (QStringList{"TÜRLER", "Tümü", "Genel", "Aksiyon", "Komedi"}));
  EXPECT_TRUE(rows[1].expandable && rows[1].scrollTarget);
  EXPECT_TRUE(rows[2].nested);

  page.genre = QStringLiteral("Aksiyon");
  rows = catalogFilterRows(page.sections());
  // Aksiyon's two packs are inserted right after it, before Komedi.
  EXPECT_EQ(texts(rows), (QStringList{"TÜRLER", "Tümü", "Aksiyon", "Almanya", "Genel", "Komedi"}));
  EXPECT_TRUE(rows[2].expanded && rows[2].scrollTarget);
  // Nested rows close the sheet when chosen and never take the scroll target; their parent row
  // holds it.
  EXPECT_TRUE(rows[3].nested && rows[3].closes && !rows[3].scrollTarget);
  EXPECT_FALSE(rows[5].expanded);

  // two or more sub-sections carry their headings; a waiting one its loading line
  QList<CatalogFilterSection> three = page.sections();
  // The copied pack section becomes a second sub-section. Cleared and set loading, it waits and
  // keeps the copied loading label, which is why "Paketler hazırlanıyor" follows DILLER.
  three << three[1];
  three[2].title = "Diller";
  three[2].options.clear();
  three[2].loading = true;
  rows = catalogFilterRows(three);
  EXPECT_EQ(texts(rows), (QStringList{"TÜRLER", "Tümü", "Aksiyon", "PAKETLER", "Almanya", "Genel",
                                      "DILLER", "Paketler hazırlanıyor", "Komedi"}));
  // Sub-section titles are heading rows, unlike the label row of the top section.
  EXPECT_EQ(rows[indexOf(rows, "DILLER")].kind, Kind::heading);
  EXPECT_TRUE(rows[indexOf(rows, "Paketler hazırlanıyor")].nested);
}

TEST(CatalogFilterModel, ChoicesCloseWhenNothingIsLeftUnderThem) {
  FakePage page;
  // The callable re-reads the page after the choice is applied, which is how
  // applyCatalogFilterChoice sees whether the chosen entry now has sub-options.
  const auto sections = page.source();
  // a primary entry whose sub-sections then have options keeps the sheet open
  EXPECT_FALSE(
      applyCatalogFilterChoice(page.sections()[0], QStringLiteral("Aksiyon"), false, sections));
  EXPECT_EQ(page.genre, QStringLiteral("Aksiyon"));
  // one whose sub-sections are empty closes it
  EXPECT_TRUE(
      applyCatalogFilterChoice(page.sections()[0], QStringLiteral("Komedi"), false, sections));
  // a nested choice asks to close
  EXPECT_TRUE(
      applyCatalogFilterChoice(page.sections()[1], QStringLiteral("Genel"), true, sections));
  // a page that answers with one section closes it too
  EXPECT_TRUE(applyCatalogFilterChoice(flatSection({"A"}), std::nullopt, false, [] {
    return QList<CatalogFilterSection>{flatSection({"A"})};
  }));
  // The call on a lone flatSection went outside the page, so only the three page choices are
  // recorded here.
  EXPECT_EQ(page.picks, (QList<std::optional<QString>>{"Aksiyon", "Komedi", "Genel"}));
}

TEST(CatalogFilterModel, ScrollOffset) {
  // The expected values fit first + second − third, clamped to the range 0 to fourth: 40 + 300 −
  // 100 = 240; 0 + 50 − 100 clamps to 0; 900 + 400 − 100 clamps to 1000. A fourth argument of 0
  // gives a false result.
  EXPECT_EQ(catalogFilterScrollOffset(40, 300, 100, 1000), 240);
  EXPECT_EQ(catalogFilterScrollOffset(0, 50, 100, 1000), 0);
  EXPECT_EQ(catalogFilterScrollOffset(900, 400, 100, 1000), 1000);
  EXPECT_FALSE(catalogFilterScrollOffset(0, 300, 100, 0));
}

class CatalogFilterWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(420, 800);
    auto* layout = new QVBoxLayout(&window_);
    page_.packsOf["Aksiyon"] = {};
    // Thirty packs under Aksiyon make the nested sheet taller than its panel, so the scroll tests
    // have room to scroll.
    for (int i = 0; i < 30; ++i) page_.packsOf["Aksiyon"] << QStringLiteral("Paket %1").arg(i);
    bar_ = new CatalogPhoneFilterBar(QStringLiteral("Filmler"), page_.source(), &window_);
    layout->addWidget(bar_);
    layout->addStretch(1);
    window_.show();
    // If the window is never exposed, this assert ends the test in SetUp.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QWidget window_;
  FakePage page_;
  CatalogPhoneFilterBar* bar_ = nullptr;
};

TEST_F(CatalogFilterWidgets, BarHidesWaitsAndSums) {
  EXPECT_TRUE(bar_->isVisible());
  EXPECT_EQ(bar_->height(), CatalogPhoneFilterBar::kHeight);
  // With nothing chosen, both sections show their all labels.
  EXPECT_EQ(bar_->state().text, "Tümü · Hepsi");

  page_.packsLoading = true;  // no pack options yet: the whole bar waits
  bar_->refresh();
  EXPECT_EQ(bar_->state().mode, CatalogFilterBarMode::waiting);
  EXPECT_EQ(bar_->state().text, "Paketler hazırlanıyor");
  QTest::mouseClick(bar_->tile(), Qt::LeftButton);
  // A click on a waiting bar opens no sheet.
  EXPECT_EQ(bar_->sheet(), nullptr);

  CatalogPhoneFilterBar empty(
      QStringLiteral("Diziler"), [] { return QList<CatalogFilterSection>{flatSection({})}; },
      &window_);
  // Its only section has no options, so the bar hides itself inside a shown window.
  EXPECT_FALSE(empty.isVisibleTo(&window_));
}

TEST_F(CatalogFilterWidgets, FlatSheetAlwaysCloses) {
  QString chosen;
  CatalogFilterSection section = flatSection({"Aksiyon", "Komedi"});
  // A choice of the all entry is recorded as the text "all".
  section.onSelect = [&](const std::optional<QString>& entry) { chosen = entry.value_or("all"); };
  auto* sheet = new CatalogFilterSheet(&window_, QStringLiteral("Kategori"),
                                       [&] { return QList<CatalogFilterSection>{section}; });
  QSignalSpy closed(sheet, &CatalogFilterSheet::closed);
  clickRow(sheet, "KATEGORI");  // a label is no choice
  EXPECT_EQ(closed.count(), 0);
  clickRow(sheet, "Komedi");
  EXPECT_EQ(chosen, "Komedi");
  // A flat section closes the sheet on any real choice.
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(CatalogFilterWidgets, KeysMoveOverChoicesOnly) {
  page_.genre = QStringLiteral("Aksiyon");
  auto* sheet = new CatalogFilterSheet(&window_, QStringLiteral("Filmler"), page_.source());
  QListView* list = sheet->listView();
  // A newly opened sheet gives the list keyboard focus.
  ASSERT_TRUE(list->hasFocus());
  // the current choice holds the focus; Up passes over nothing but choices
  EXPECT_EQ(list->currentIndex().row(), indexOf(sheet->rows(), "Aksiyon"));
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Up);  // the label above "Tümü" cannot take it
  // Up from Aksiyon moves once, to Tümü; the next two presses stay there.
  EXPECT_EQ(list->currentIndex().row(), indexOf(sheet->rows(), "Tümü"));
  QTest::keyClick(list, Qt::Key_Down);
  // From Tümü, Down goes to Aksiyon and then to Paket 0, its first nested row.
  QTest::keyClick(list, Qt::Key_Down);
  QSignalSpy closed(sheet, &CatalogFilterSheet::closed);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(page_.pack, QStringLiteral("Paket 0"));
  // Choosing a nested row closes the sheet.
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(CatalogFilterWidgets, NestedSheetStaysOpenWhileSubSectionsHaveOptions) {
  bar_->open();
  QPointer<CatalogFilterSheet> sheet = bar_->sheet();
  ASSERT_TRUE(sheet);
  // With 30 packs the panel would be tall, but its height is capped at kMaxHeightShare of the
  // window.
  EXPECT_LE(sheet->findChild<QWidget*>("catalogFilterSheetPanel")->height(),
            int(window_.height() * CatalogFilterSheet::kMaxHeightShare));
  QSignalSpy closed(sheet.data(), &CatalogFilterSheet::closed);

  QSignalSpy rebuilt(sheet.data(), &CatalogFilterSheet::rowsRebuilt);
  // choose takes a row index and acts like a click on that row.
  sheet->choose(indexOf(sheet->rows(), "Aksiyon"));
  EXPECT_EQ(closed.count(), 0);
  // the sub-section's options show under the chosen entry after the next frame
  ASSERT_TRUE(rebuilt.wait(orvane::testkit::kLongWaitMs));
  EXPECT_EQ(indexOf(sheet->rows(), "Paket 0"), indexOf(sheet->rows(), "Aksiyon") + 1);

  // The sheet reports closed at once but is destroyed later; waiting for destroyed lets that
  // finish before the bar's state is read.
  QSignalSpy gone(sheet.data(), &QObject::destroyed);
  sheet->choose(indexOf(sheet->rows(), "Paket 3"));
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(page_.pack, QStringLiteral("Paket 3"));
  ASSERT_TRUE(gone.wait(orvane::testkit::kLongWaitMs));
  // The bar now sums both picks.
  EXPECT_EQ(bar_->state().text, "Aksiyon · Paket 3");

  // a primary entry without sub-section options closes the sheet
  bar_->open();
  // open builds a new sheet, so the guarded pointer is reassigned.
  sheet = bar_->sheet();
  QSignalSpy closedAgain(sheet.data(), &CatalogFilterSheet::closed);
  sheet->choose(indexOf(sheet->rows(), "Komedi"));
  // Komedi has no packs, so choosing it closes the sheet.
  EXPECT_EQ(closedAgain.count(), 1);
}

TEST_F(CatalogFilterWidgets, ScrollsToTheCurrentChoiceOrGivesUp) {
  // many packs under the chosen genre: the sheet jumps so that the genre row is at the top
  page_.genre = QStringLiteral("Aksiyon");
  auto* sheet = new CatalogFilterSheet(&window_, QStringLiteral("Filmler"), page_.source());
  // scrollSettled carries true when the sheet reached its scroll target and false when it gave up.
  QSignalSpy settled(sheet, &CatalogFilterSheet::scrollSettled);
  ASSERT_TRUE(settled.wait(orvane::testkit::kLongWaitMs));
  EXPECT_TRUE(settled.first().first().toBool());
  QListView* list = sheet->listView();
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  const QModelIndex aksiyon = sheet->model()->index(indexOf(sheet->rows(), "Aksiyon"));
  // The chosen genre row ends exactly at the top of the viewport.
  EXPECT_EQ(list->visualRect(aksiyon).top(), 0);
  sheet->dismiss();

  // content that does not scroll: 12 more tries after the first, then nothing
  auto* small = new CatalogFilterSheet(&window_, QStringLiteral("Kategori"), [] {
    return QList<CatalogFilterSection>{flatSection({"Aksiyon"}, QStringLiteral("Aksiyon"))};
  });
  // A single short section cannot scroll, so every attempt fails and the signal reports false.
  QSignalSpy gaveUp(small, &CatalogFilterSheet::scrollSettled);
  ASSERT_TRUE(gaveUp.wait(orvane::testkit::kLongWaitMs));
  EXPECT_FALSE(gaveUp.first().first().toBool());
  // The count is the first attempt plus kScrollRetries.
  EXPECT_EQ(small->scrollAttempts(), 1 + CatalogFilterSheet::kScrollRetries);
  EXPECT_FALSE(small->scrollPending());
  small->dismiss();
}

TEST_F(CatalogFilterWidgets, EscapeAndBarrierClose) {
  auto* sheet = new CatalogFilterSheet(&window_, QStringLiteral("Kategori"), page_.source());
  QSignalSpy closed(sheet, &CatalogFilterSheet::closed);
  // Escape on the list closes the sheet.
  QTest::keyClick(sheet->listView(), Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);

  auto* other = new CatalogFilterSheet(&window_, QStringLiteral("Kategori"), page_.source());
  QSignalSpy otherClosed(other, &CatalogFilterSheet::closed);
  QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, 10));  // above the panel
  EXPECT_EQ(otherClosed.count(), 1);
}
