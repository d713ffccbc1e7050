/*
 * Builds the dialog for pasting a QR code's text: a card sized to the window with a heading, one
 * field and Cancel and OK buttons. Both buttons call `finish` through a guarded callback, and
 * `finish` trims the field's text and emits `closed` with that text or with nothing.
 * `showQrScanner` creates the dialog, ties a `DialogReply` to its `closed` signal and completes
 * the coroutine with the value it yields.
 */
#include "ui/qr_scanner_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <QTimer>


#include "core/utils/text_rules.h"
#include "ui/adaptive_text_field.h"
#include "ui/dialog_reply.h"
#include "ui/dialog_surface.h"
#include "ui/focus/focusable_tile.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {
constexpr int kCardWidth = 560;
constexpr int kWindowMargin = 16;
}  // namespace

QrScannerDialog::QrScannerDialog(QWidget* context, const QString& hint, const QString& title)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("qrScannerDialog"));
  controller_ = new TextController(QString(), this);
  // The theme is built once, from the parent's palette accent and the app's text scale; nothing
  // here reapplies it when the theme changes later.
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()), appTextScale());

  auto* card = new DialogSurface(this);
  card->setObjectName(QStringLiteral("qrScannerCard"));
  // Wide enough for the long hints, narrower on a narrow window.
  card->setFixedWidth(std::min(kCardWidth, parentWidget()->width() - 2 * kWindowMargin));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(16);

  auto* heading = new QLabel(title, card);
  heading->setObjectName(QStringLiteral("qrScannerTitle"));
  heading->setFont(theme.font(TextRole::titleLarge));
  heading->setWordWrap(true);
  column->addWidget(heading);

  AdaptiveTextField::Options options;
  options.decoration.hintText = hint;
  options.autofocus = true;
  options.font = theme.font(TextRole::bodyLarge);
  field_ = new AdaptiveTextField(controller_, std::move(options), card);
  field_->setObjectName(QStringLiteral("qrScannerField"));
  column->addWidget(field_);

  QPointer<QrScannerDialog> self(this);
  // Builds one tap handler per answer; the guard makes a tap after the dialog is deleted do
  // nothing.
  const auto answer = [self](bool accepted) {
    return [self, accepted] {
      if (self) self->finish(accepted);
    };
  };
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(makeDialogButton(QStringLiteral("qrScannerCancel"), cancelLabel(), false,
                                      answer(false), parentWidget()));
  buttons->addWidget(makeDialogButton(QStringLiteral("qrScannerOk"), okLabel(), true,
                                      answer(true), parentWidget()));
  column->addLayout(buttons);
  present(card, field_->lineEdit());
}

QrScannerDialog::~QrScannerDialog() {
  // A dialog torn down with its window still answers whoever waits for it.
  answerGone([this] { Q_EMIT closed(std::nullopt); });
}

QString QrScannerDialog::cancelLabel() {
  // The `QPlatformTheme` context reuses Qt's own translation of the label when one is loaded.
  return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

QString QrScannerDialog::okLabel() { return QCoreApplication::translate("QPlatformTheme", "OK"); }

void QrScannerDialog::finish(bool accepted) {
  // Trimming means an OK on whitespace alone answers nothing; "  abc \n" answers "abc".
  const QString text = trimText(controller_->text());
  // `text` is captured by reference, so it is valid only while `finish` runs.
  closeOnce([this, accepted, &text] {
    Q_EMIT closed(accepted && !text.isEmpty() ? std::optional<QString>(text) : std::nullopt);
  });
}

QCoro::Task<std::optional<QString>> showQrScanner(QWidget* context, QString hint, QString title) {
  DialogReply<std::optional<QString>> answer(new QrScannerDialog(context, hint, title),
                                              &QrScannerDialog::closed);
  // The coroutine is suspended here until the reply has a value.
  const std::optional<QString> text = co_await answer;
  co_return text;
}

}  // namespace orvane
