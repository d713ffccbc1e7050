// Dialogs and sheets driven by keys alone, over a page that answers the back key itself.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QTest>

#include "run_task.h"
#include "ui/choice_picker.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_surface.h"
#include "ui/pin_dialog.h"
#include "ui/focus/focus_rings.h"
#include "ui/focus/focusable_tile.h"

using namespace orvane;
using namespace orvane::testkit;
using orvane::testing::drawnRect;
using orvane::testing::showsOneFocusRing;

namespace {

// A page that goes back on Escape, as the shell's tabs do, with two controls of its own.
class BackPage : public QWidget {
 public:
  explicit BackPage(QWidget* parent) : QWidget(parent) {
    FocusableTile::Options options;
    options.onTap = [this] { ++taps; };
    start = new FocusableTile(new QWidget, options, this);
    start->setObjectName(QStringLiteral("pageStart"));
    start->setGeometry(40, 40, 200, 60);
    other = new FocusableTile(new QWidget, options, this);
    other->setObjectName(QStringLiteral("pageOther"));
    other->setGeometry(40, 140, 200, 60);
  }
  FocusableTile* start = nullptr;
  FocusableTile* other = nullptr;
  int backs = 0;
  int taps = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
      ++backs;
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 720);
    page_ = new BackPage(window_.get());
    page_->setGeometry(window_->rect());
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_PageUp), window_.get());
    QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts_; });
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    page_->start->setFocus(Qt::TabFocusReason);
  }

  QWidget* focused() const { return QApplication::focusWidget(); }
  void key(Qt::Key k) { QTest::keyClick(focused(), k); }
  // Lets the ring animations end.
  static void settle() { QTest::qWait(int(FocusableTile::kHighlightDuration.count()) + 60); }

  std::unique_ptr<QWidget> window_;
  BackPage* page_ = nullptr;
  int shortcuts_ = 0;
};

TEST_F(DialogKeysTest, AConfirmationOpensOnItsSafeAnswerAndTheArrowsReachTheOther) {
  QCoro::Task<bool> asking =
      askConfirmation(page_, {QStringLiteral("Clear?"), QStringLiteral("All of it"),
                              QStringLiteral("Cancel"), QStringLiteral("Clear")});
  auto* dialog = window_->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(focused(), dialog->cancelButton());
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), dialog->cancelButton()));
  // Up and Down find nothing more inside the dialog and never reach the page.
  for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left}) {
    key(k);
    EXPECT_EQ(focused(), dialog->cancelButton()) << k;
  }
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), dialog->confirmButton());
  key(Qt::Key_Right);
  EXPECT_EQ(focused(), dialog->confirmButton());
  key(Qt::Key_Left);
  EXPECT_EQ(focused(), dialog->cancelButton());
  // Tab cycles inside the dialog too.
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), dialog->confirmButton());
  key(Qt::Key_Tab);
  EXPECT_EQ(focused(), dialog->cancelButton());
  // A shortcut of the page stays quiet while the dialog is open.
  key(Qt::Key_PageUp);
  EXPECT_EQ(shortcuts_, 0);
  EXPECT_EQ(page_->taps, 0);
  EXPECT_EQ(page_->backs, 0);

  key(Qt::Key_Right);
  QTest::keyClick(focused(), Qt::Key_Select);
  EXPECT_TRUE(runTask(std::move(asking)));
  // The control that opened the dialog has the focus back, and it alone shows it.
  EXPECT_EQ(focused(), page_->start);
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), page_->start));
}

TEST_F(DialogKeysTest, ReturnOnTheSafeAnswerAndEveryBackKeyAnswerNoWithoutTouchingThePage) {
  // How the key reaches the app: at the focused button, at a page control that took the focus
  // back, or at the window with no focus widget at all.
  enum class Route { focused, pageTookFocus, noFocusWidget };
  const struct {
    Qt::Key key;
    Route route;
  } cases[] = {
      {Qt::Key_Return, Route::focused},       {Qt::Key_Escape, Route::focused},
      {Qt::Key_Back, Route::focused},         {Qt::Key_Escape, Route::pageTookFocus},
      {Qt::Key_Escape, Route::noFocusWidget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " route " << int(c.route));
    page_->start->setFocus(Qt::TabFocusReason);
    QCoro::Task<bool> asking = askConfirmation(
        page_, {QStringLiteral("Remove?"), {}, QStringLiteral("Keep"), QStringLiteral("Remove")});
    QPointer<ConfirmDialog> dialog = window_->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    QWidget* target = focused();
    if (c.route == Route::pageTookFocus) {
      // Anything beneath that takes the focus gives it straight back...
      page_->other->setFocus(Qt::OtherFocusReason);
      EXPECT_EQ(focused(), dialog->cancelButton());
      // ...and a key that still heads for the page is the dialog's.
      target = page_->other;
    } else if (c.route == Route::noFocusWidget) {
      target = window_.get();
    }
    QTest::keyClick(target, c.key);
    EXPECT_FALSE(runTask(std::move(asking)));
    EXPECT_EQ(page_->backs, 0);
    EXPECT_EQ(page_->taps, 0);
    EXPECT_EQ(focused(), page_->start);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
  }
  // With no dialog open, Escape is the page's again.
  key(Qt::Key_Escape);
  EXPECT_EQ(page_->backs, 1);
}

TEST_F(DialogKeysTest, ASheetOpensOnTheCurrentChoiceAndTheArrowsWalkItsRows) {
  const QList<ChoiceItem<double>> rows = {{1.0, QStringLiteral("1x")},
                                          {2.0, QStringLiteral("2x"), std::nullopt, true},
                                          {3.0, QStringLiteral("3x")},
                                          {5.0, QStringLiteral("5x")}};
  QCoro::Task<std::optional<double>> picking =
      showChoicePicker(page_, rows, QStringLiteral("Speed"));
  auto* sheet = window_->findChild<ChoiceSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(focused(), sheet->rows()[1]);
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), sheet->rows()[1]));
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), sheet->rows()[2]);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), sheet->rows()[3]);
  key(Qt::Key_Up);
  key(Qt::Key_Return);
  EXPECT_EQ(runTask(std::move(picking)), 3.0);
  EXPECT_EQ(focused(), page_->start);

  // No row marked: the first one.
  const QList<ChoiceItem<int>> plain = {{0, QStringLiteral("Off")}, {15, QStringLiteral("15")}};
  QCoro::Task<std::optional<int>> sleeping =
      showChoicePicker(page_, plain, QStringLiteral("Sleep"));
  sheet = window_->findChild<ChoiceSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(focused(), sheet->rows()[0]);
  key(Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(sleeping)), std::nullopt);
  EXPECT_EQ(page_->backs, 0);
}

TEST_F(DialogKeysTest, TheSearchableListOpensOnTheCurrentEntryFarDownTheList) {
  QStringList channels;
  for (int i = 0; i < 400; ++i) channels << QStringLiteral("Channel %1").arg(i);
  QCoro::Task<std::optional<QString>> picking = showSearchablePicker<QString>(
      page_, channels, [](const QString& s) { return s; }, QStringLiteral("Channels"),
      QStringLiteral("Channel 250"));
  auto* dialog = window_->findChild<SearchablePickerDialog*>();
  ASSERT_NE(dialog, nullptr);
  QListView* list = dialog->list();
  EXPECT_EQ(focused(), list);
  EXPECT_EQ(list->currentIndex().row(), 250);
  // The current row is in view.
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(runTask(std::move(picking)), QStringLiteral("Channel 251"));
}

TEST_F(DialogKeysTest, BackClosesOnlyTheTopmostLayerAndFocusStepsBackDownTheStack) {
  const QList<ChoiceItem<int>> rows = {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}};
  QCoro::Task<std::optional<int>> picking = showChoicePicker(page_, rows, QStringLiteral("Pick"));
  auto* sheet = window_->findChild<ChoiceSheet*>();
  ASSERT_NE(sheet, nullptr);
  key(Qt::Key_Down);
  ASSERT_EQ(focused(), sheet->rows()[1]);
  QCoro::Task<bool> asking = askConfirmation(
      page_, {QStringLiteral("Sure?"), {}, QStringLiteral("No"), QStringLiteral("Yes")});
  auto* dialog = window_->findChild<ConfirmDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(focused(), dialog->cancelButton());
  // The sheet beneath the dialog is out of reach of the arrows.
  key(Qt::Key_Up);
  key(Qt::Key_Down);
  EXPECT_EQ(focused(), dialog->cancelButton());

  key(Qt::Key_Escape);
  EXPECT_FALSE(runTask(std::move(asking)));
  EXPECT_FALSE(sheet->isHidden());
  EXPECT_EQ(focused(), sheet->rows()[1]);
  settle();
  EXPECT_TRUE(showsOneFocusRing(window_.get(), sheet->rows()[1]));
  key(Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(picking)), std::nullopt);
  EXPECT_EQ(focused(), page_->start);
  EXPECT_EQ(page_->backs, 0);
}

TEST_F(DialogKeysTest, FocusReturnsToTheControlARebuiltPagePutInItsPlace) {
  QCoro::Task<bool> asking = askConfirmation(
      page_, {QStringLiteral("Sure?"), {}, QStringLiteral("No"), QStringLiteral("Yes")});
  // The page rebuilds its controls while the dialog is open.
  delete page_->start;
  FocusableTile::Options options;
  auto* rebuilt = new FocusableTile(new QWidget, options, page_);
  rebuilt->setObjectName(QStringLiteral("pageStart"));
  rebuilt->setGeometry(40, 40, 200, 60);
  rebuilt->show();
  key(Qt::Key_Escape);
  EXPECT_FALSE(runTask(std::move(asking)));
  EXPECT_EQ(focused(), rebuilt);
}

}  // namespace

namespace {

int colourDistance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// A focused filled button ("Temizle", "Kaldır", "Kabul Et", a PIN's OK) shows its ring apart
// from its fill: across its left edge the ring's colour, then a gap of the surface behind it,
// then the fill; unfocused the ring is gone.
TEST_F(DialogKeysTest, AFocusedFilledButtonShowsItsRingApartFromItsFill) {
  const auto check = [&](FocusableTile* filled, QWidget* other) {
    ASSERT_NE(filled, nullptr);
    ASSERT_NE(other, nullptr);
    const auto* label = qobject_cast<const ButtonLabel*>(filled->child());
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isFilled());
    const QColor ring = filled->palette().color(QPalette::Highlight);
    const QColor fill = label->palette().color(QPalette::Window);
    const qreal width = filled->options().focusBorderWidth;
    const auto across = [&](qreal at) {
      const QRectF drawn = drawnRect(filled);
      const qreal zoom = drawn.width() / filled->width();
      const QImage shown = window_->grab().toImage();
      return shown.pixelColor(int(drawn.left() + at * zoom), int(drawn.center().y()));
    };
    // The ring fades in with the tile's highlight: read once it has ended, however long a busy
    // machine takes.
    const auto highlightEnded = [&] {
      settle();
      EXPECT_TRUE(testkit::spinUntil([&] {
        for (const auto* animation : filled->findChildren<QAbstractAnimation*>())
          if (animation->state() != QAbstractAnimation::Stopped) return false;
        return true;
      }));
    };
    filled->setFocus(Qt::TabFocusReason);
    highlightEnded();
    EXPECT_LT(colourDistance(across(width / 2), ring), 60);
    const QColor gap = across(width + ButtonLabel::kRingGap / 2.0);
    EXPECT_GT(colourDistance(gap, ring), 120);
    EXPECT_GT(colourDistance(gap, fill), 120);
    EXPECT_LT(colourDistance(across(width + ButtonLabel::kRingGap + 4), fill), 60);
    other->setFocus(Qt::TabFocusReason);
    highlightEnded();
    EXPECT_GT(colourDistance(across(width / 2), ring), 120);
  };
  {
    SCOPED_TRACE("confirmation");
    QCoro::Task<bool> asking =
        askConfirmation(page_, {QStringLiteral("Clear?"), QStringLiteral("All of it"),
                                QStringLiteral("Cancel"), QStringLiteral("Clear")});
    auto* confirm = window_->findChild<ConfirmDialog*>();
    ASSERT_NE(confirm, nullptr);
    check(confirm->confirmButton(), confirm->cancelButton());
    confirm->finish(false);
  }
  {
    SCOPED_TRACE("PIN");
    PinDialog pin(window_.get(),
                  {QStringLiteral("PIN"), {}, QStringLiteral("Cancel"), QStringLiteral("OK"), {}});
    check(pin.findChild<FocusableTile*>(QStringLiteral("pinDialogConfirm")),
          pin.findChild<FocusableTile*>(QStringLiteral("pinDialogCancel")));
  }
}

}  // namespace
