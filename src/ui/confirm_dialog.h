#pragma once

#include <QString>

#include <QCoroTask>

#include "ui/modal_overlay.h"

namespace orvane {

class FocusableTile;

// The texts of a yes/no question, already translated.
struct ConfirmDialogTexts {
  QString title;
  QString message;
  QString cancel;
  QString confirm;
};

// A yes/no question drawn over the whole window: title, message, a text button that answers no
// and a filled button that answers yes. The dialog opens with the focus on the answer that
// changes nothing, so a stray Return never removes or clears anything; the arrows move between
// the two buttons and Return, Space or Select chooses the focused one. Escape, Back and a click
// beside the card answer no. Emits `closed` once, then goes away.
class ConfirmDialog : public ModalOverlay {
  Q_OBJECT
 public:
  ConfirmDialog(QWidget* context, const ConfirmDialogTexts& texts);
  ~ConfirmDialog() override;
  FocusableTile* confirmButton() const { return confirm_; }
  FocusableTile* cancelButton() const { return cancel_; }
  void finish(bool accepted);

 Q_SIGNALS:
  void closed(bool accepted);

 protected:
  void dismiss() override { finish(false); }

 private:
  FocusableTile* confirm_ = nullptr;
  FocusableTile* cancel_ = nullptr;
};

// Asks over `context`'s window; true only for the affirmative button.
QCoro::Task<bool> askConfirmation(QWidget* context, ConfirmDialogTexts texts);

}  // namespace orvane
