#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

#include "core/utils/l10n.h"
#include "ui/modal_overlay.h"

class QLabel;

namespace orvane {

class AdaptiveTextField;
class Clock;
class TextController;

// The texts of a PIN dialog, already translated.
struct PinDialogTexts {
  QString title;
  QString hint;
  QString cancel;
  QString confirm;
  // Shown while a try has to wait; "{n}" is the seconds left.
  QString wait;
  // The language the seconds are written in.
  L10n l10n;
};

// A PIN entry drawn over the whole window in the theme's dialog look: a dimmed backdrop that a
// click does not close, a card with a title, one hidden numeric field and two buttons. While it is
// open it keeps the keyboard: Tab and Shift+Tab cycle through its field and buttons, arrow keys
// move between them, no shortcut or control behind it can be reached, and focus taken away by
// anything behind it comes straight back. Escape and Back close it like cancel; submitting the
// field is the same as the confirm button. Emits `closed` once, then goes away.
class PinDialog : public ModalOverlay {
  Q_OBJECT

 public:
  // Shown over the window of `context` at once, with the field focused.
  PinDialog(QWidget* context, const PinDialogTexts& texts);
  ~PinDialog() override;

  AdaptiveTextField* field() const { return field_; }
  QWidget* card() const { return card_; }
  // Closes with the field's text; `accepted` is false for cancel, Escape and Back.
  void finish(bool accepted);
  // While `waitLeft` is above zero the PIN cannot be confirmed (the field still takes typing and
  // cancel still closes) and a line under the field counts the seconds down on `clock`.
  void holdWhile(Clock& clock, std::function<std::chrono::milliseconds()> waitLeft);
  bool holding() const;

 Q_SIGNALS:
  void closed(bool accepted, const QString& text);

 protected:
  void dismiss() override { finish(false); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildCard(const PinDialogTexts& texts);
  QWidget* buildButton(const QString& name, const QString& text, bool primary, bool accepted);
  void applyTheme();
  void showHold();

  TextController* controller_ = nullptr;
  QWidget* card_ = nullptr;
  QLabel* title_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
  QLabel* waitLabel_ = nullptr;
  QString waitText_;
  L10n l10n_;
  QWidget* confirm_ = nullptr;
  Clock* holdClock_ = nullptr;
  std::function<std::chrono::milliseconds()> waitLeft_;
  QList<QLabel*> buttonLabels_;
  QImage shadow_;
  QPointF shadowOffset_;
};

}  // namespace orvane
