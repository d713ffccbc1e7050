#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "shared/widgets/modal_overlay.h"

namespace orvane {

class AdaptiveTextField;
class TextController;

// The texts of a PIN dialog, already translated.
struct PinDialogTexts {
  QString title;
  QString hint;
  QString cancel;
  QString confirm;
};

// A PIN entry drawn over the whole window: a dimmed backdrop that a click does not close, a card
// with a title, one hidden numeric field and two buttons. Escape and Back close it like cancel;
// submitting the field is the same as the confirm button. Emits `closed` once, then goes away.
class PinDialog : public ModalOverlay {
  Q_OBJECT

 public:
  // Shown over the window of `context` at once, with the field focused.
  PinDialog(QWidget* context, const PinDialogTexts& texts);
  ~PinDialog() override;

  AdaptiveTextField* field() const { return field_; }
  // Closes with the field's text; `accepted` is false for cancel, Escape and Back.
  void finish(bool accepted);

 Q_SIGNALS:
  void closed(bool accepted, const QString& text);

 protected:
  void dismiss() override { finish(false); }

 private:
  QWidget* buildCard(const PinDialogTexts& texts);
  QWidget* buildButton(const QString& name, const QString& text, bool primary, bool accepted);

  TextController* controller_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
};

}  // namespace orvane
