#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "ui/adaptive_text_field.h"
#include "ui/pin_dialog.h"
#include "ui/text_controller.h"

namespace orvane::testing {

// How a scripted answer closes the PIN dialog.
enum class Close { Submit, ConfirmButton, CancelButton, Escape, BackKey, Nothing };

struct DialogAnswer {
  DialogAnswer(QString typedText, Close how, std::function<void()> onOpen = {})
      : typed(std::move(typedText)), close(how), whileOpen(std::move(onOpen)) {}
  QString typed;
  Close close;
  std::function<void()> whileOpen;  // runs once the dialog is up, before typing
};

// Answers PIN dialogs over `window` as they appear, in order, and records their titles.
class PinDialogScript : public QObject {
 public:
  PinDialogScript(QWidget* window, std::vector<DialogAnswer> answers)
      : window_(window), answers_(std::move(answers)) {
    connect(&poll_, &QTimer::timeout, this, [this] { step(); });
    poll_.start(5);
  }

  QStringList titles;

 private:
  void step() {
    if (!window_) return;
    // A closed dialog lingers hidden until it is deleted: only a shown one is answered.
    PinDialog* dialog = nullptr;
    for (PinDialog* open : window_->findChildren<PinDialog*>())
      if (open->isVisible() && open != last_) dialog = open;
    if (!dialog) return;
    last_ = dialog;
    titles << dialog->findChild<QLabel*>(QStringLiteral("pinDialogTitle"))->text();
    if (answers_.empty()) return;
    const DialogAnswer answer = answers_.front();
    answers_.erase(answers_.begin());
    if (answer.whileOpen) answer.whileOpen();
    QLineEdit* edit = dialog->field()->lineEdit();
    if (!answer.typed.isEmpty()) QTest::keyClicks(edit, answer.typed);
    switch (answer.close) {
      case Close::Submit:
        QTest::keyClick(edit, Qt::Key_Return);
        break;
      case Close::ConfirmButton:
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("pinDialogConfirm")),
                        Qt::Key_Return);
        break;
      case Close::CancelButton:
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("pinDialogCancel")),
                        Qt::Key_Return);
        break;
      case Close::Escape:
        QTest::keyClick(edit, Qt::Key_Escape);
        break;
      case Close::BackKey:
        QTest::keyClick(edit, Qt::Key_Back);
        break;
      case Close::Nothing:
        break;
    }
  }

  QPointer<QWidget> window_;
  std::vector<DialogAnswer> answers_;
  QPointer<PinDialog> last_;
  QTimer poll_;
};

}  // namespace orvane::testing
