#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "ui/modal_overlay.h"

namespace orvane {

class AdaptiveTextField;
class TextController;

// Scanning a QR code on a desktop: a dialog into which the text the code holds (read with any
// other device) is pasted. A heading, one empty single-line field with the hint (focused when the
// dialog opens; Enter in it does nothing) and the toolkit's localised Cancel and OK buttons. OK
// answers the field's text trimmed, or nothing when that is empty; Cancel, Escape, Back and a
// click beside the dialog answer nothing. Emits `closed` once, then goes away.
class QrScannerDialog : public ModalOverlay {
  Q_OBJECT

 public:
  // Shown over the window of `context` at once.
  QrScannerDialog(QWidget* context, const QString& hint, const QString& title);
  ~QrScannerDialog() override;

  AdaptiveTextField* field() const { return field_; }
  void finish(bool accepted);

  static QString cancelLabel();
  static QString okLabel();

 Q_SIGNALS:
  void closed(const std::optional<QString>& text);

 protected:
  void dismiss() override { finish(false); }

 private:
  TextController* controller_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
};

// Opens the QR text dialog over `context`'s window and completes with the trimmed text, or
// nothing when it was cancelled, dismissed or left empty. Never fails.
QCoro::Task<std::optional<QString>> showQrScanner(QWidget* context, QString hint, QString title);

}  // namespace orvane
