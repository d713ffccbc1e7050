/*
 * Tests the QR scanner dialog through showQrScanner, the coroutine that opens it over a line edit
 * and yields its answer. Each test makes a window whose focused line edit stands for the page and
 * finds the dialog as a child of that window. It then acts on the dialog and checks the answer,
 * that focus went back to the line edit, and that no keys reached it.
 */
#include "ui/qr_scanner_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "run_task.h"
#include "ui/adaptive_text_field.h"
#include "ui/focus/focusable_tile.h"
#include "widget_images.h"

using namespace orvane;

namespace {

struct Window {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLineEdit* page = new QLineEdit(window.get());
  Window() {
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get());
    // The page holds focus before the dialog opens, so each test can check that focus returns to
    // it.
    page->setFocus();
  }
  QrScannerDialog* dialog() const { return window->findChild<QrScannerDialog*>(); }
};

// Opens the dialog through showQrScanner, lets `act` close it and gives back what it answered.
std::optional<QString> answerOf(Window& w, const std::function<void(QrScannerDialog*)>& act) {
  // The outer optional says the coroutine has finished; the inner one is the dialog's answer.
  std::optional<std::optional<QString>> result;
  auto task = [&]() -> QCoro::Task<void> {
    result = co_await showQrScanner(w.page, QStringLiteral("QR kodu hizalayın"),
                                    QStringLiteral("Giriş QR Kodu Tara"));
  };
  // Starting the task runs it up to its co_await, by which time the dialog already exists for
  // w.dialog() to find.
  auto running = task();
  QrScannerDialog* dialog = w.dialog();
  EXPECT_NE(dialog, nullptr);
  if (dialog) act(dialog);
  EXPECT_TRUE(testkit::spinUntil([&] { return result.has_value(); }));
  // If the coroutine never finished, spinUntil has already failed the test and no answer is
  // returned.
  return result.value_or(std::nullopt);
}

QWidget* button(QrScannerDialog* d, const char* name) {
  return d->findChild<QWidget*>(QLatin1String(name));
}

void type(QrScannerDialog* d, const QString& text) {
  QTest::keyClicks(d->field()->lineEdit(), text);
}

// Only OK gives an answer, trimmed of surrounding blanks. OK on text that trims to nothing gives
// none, and so do Cancel, Escape, a click at (5, 5) outside the card and deletion of the dialog.
TEST(QrScannerDialog, AnswersTheTrimmedTextOnlyForOk) {
  const struct {
    const char* name;
    QString typed;
    std::function<void(QrScannerDialog*)> close;
    std::optional<QString> answer;
  } cases[] = {
      {"ok", "  http://panel.test/get.php?username=u  ",
       [](QrScannerDialog* d) { QTest::mouseClick(button(d, "qrScannerOk"), Qt::LeftButton); },
       QStringLiteral("http://panel.test/get.php?username=u")},
      {"ok on blanks", "   ",
       [](QrScannerDialog* d) { QTest::mouseClick(button(d, "qrScannerOk"), Qt::LeftButton); },
       std::nullopt},
      {"cancel", "text",
       [](QrScannerDialog* d) { QTest::mouseClick(button(d, "qrScannerCancel"), Qt::LeftButton); },
       std::nullopt},
      {"escape", "text", [](QrScannerDialog* d) { QTest::keyClick(d->field()->lineEdit(), Qt::Key_Escape); },
       std::nullopt},
      {"click beside the card", "text",
       [](QrScannerDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); },
       std::nullopt},
      {"window closed under it", "text", [](QrScannerDialog* d) { delete d; }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case, so focus and the dialog never carry over from the previous case.
    Window w;
    const auto answer = answerOf(w, [&](QrScannerDialog* d) {
      type(d, c.typed);
      c.close(d);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(w.page->hasFocus());
  }
}

TEST(QrScannerDialog, OpensFocusedWithTheHintAndTheToolkitsButtons) {
  Window w;
  auto* dialog = new QrScannerDialog(w.page, QStringLiteral("QR kodu hizalayın"),
                                     QStringLiteral("Giriş QR Kodu Tara"));
  // Watches for the dialog being deleted, which Return must not cause.
  QPointer<QrScannerDialog> alive(dialog);
  QLineEdit* edit = dialog->field()->lineEdit();
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("QR kodu hizalayın"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("qrScannerTitle"))->text(),
            QStringLiteral("Giriş QR Kodu Tara"));
  // Cancel first, then OK, both always enabled, with the toolkit's own labels.
  QWidget* cancel = button(dialog, "qrScannerCancel");
  QWidget* ok = button(dialog, "qrScannerOk");
  // Cancel sits to the left of OK, compared in the dialog's own coordinates.
  EXPECT_LT(cancel->mapTo(dialog, QPoint()).x(), ok->mapTo(dialog, QPoint()).x());
  // The labels come from the QPlatformTheme translation context, so they follow the toolkit's own
  // wording for the current language.
  EXPECT_EQ(cancel->findChild<QLabel*>()->text(), QCoreApplication::translate("QPlatformTheme", "Cancel"));
  EXPECT_EQ(ok->findChild<QLabel*>()->text(), QCoreApplication::translate("QPlatformTheme", "OK"));
  EXPECT_TRUE(cancel->isEnabled() && ok->isEnabled());

  // Enter in the field is no answer, and keys do not reach the page behind.
  QTest::keyClicks(edit, QStringLiteral("abc"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(alive && alive->isVisible());
  EXPECT_TRUE(w.page->text().isEmpty());
  testkit::keepScreenshot(testkit::render(*w.window), QStringLiteral("qr_scanner_dialog.png"));
  // Closes the dialog without an answer.
  dialog->finish(false);
}

}  // namespace
