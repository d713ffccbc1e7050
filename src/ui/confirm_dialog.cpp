/*
 * Builds a yes/no card on a ModalOverlay and turns its answer into a bool. The constructor lays
 * out a plain-text title and message above a right-aligned row holding a text cancel button and a
 * filled confirm button, then presents the card with cancel_ as the starting widget. Button taps,
 * dismiss(), finish and the destructor all end in an emission of closed, passed through
 * ModalOverlay's closeOnce or answerGone. askConfirmation creates the dialog and suspends until
 * closed delivers its bool.
 */
#include "ui/confirm_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/dialog_surface.h"
#include "ui/focus/focusable_tile.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

constexpr int kConfirmCardWidth = 400;

}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* context, const ConfirmDialogTexts& texts)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("confirmDialog"));
  // parentWidget() is dereferenced here and for both buttons, so the overlay must already have a
  // parent once ModalOverlay's constructor returns.
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()));
  auto* card = new DialogSurface(this);
  card->setObjectName(QStringLiteral("confirmDialogCard"));
  card->setFixedWidth(kConfirmCardWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);

  auto* title = new QLabel(texts.title, card);
  title->setObjectName(QStringLiteral("confirmDialogTitle"));
  // Questions can quote names that came from outside: plain text, never markup.
  title->setTextFormat(Qt::PlainText);
  title->setFont(theme.font(TextRole::titleLarge));
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextLight));
  title->setPalette(titlePalette);
  column->addWidget(title);
  auto* message = new QLabel(texts.message, card);
  message->setObjectName(QStringLiteral("confirmDialogMessage"));
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setFont(theme.font(TextRole::bodyMedium));
  QPalette messagePalette = message->palette();
  messagePalette.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextMuted));
  message->setPalette(messagePalette);
  column->addWidget(message);

  // Each callback checks the QPointer first, so a tap delivered after the dialog is deleted does
  // nothing.
  QPointer<ConfirmDialog> self(this);
  // answer(yes) returns a new callback for each button; the cancel button gets answer(false) and
  // the confirm button answer(true).
  const auto answer = [self](bool yes) {
    return [self, yes] {
      if (self) self->finish(yes);
    };
  };
  cancel_ = makeDialogButton(QStringLiteral("confirmDialogCancel"), texts.cancel, false,
                             answer(false), parentWidget());
  confirm_ = makeDialogButton(QStringLiteral("confirmDialogConfirm"), texts.confirm, true,
                              answer(true), parentWidget());
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  present(card, cancel_);
}

ConfirmDialog::~ConfirmDialog() {
  // A dialog deleted before it answered still reports one: answerGone is handed an emission of
  // closed(false).
  answerGone([this] { Q_EMIT closed(false); });
}

void ConfirmDialog::finish(bool accepted) {
  closeOnce([this, accepted] { Q_EMIT closed(accepted); });
}

// The dialog is created here and nothing in this function deletes it; the coroutine resumes with
// the bool of the first emission of closed.
QCoro::Task<bool> askConfirmation(QWidget* context, ConfirmDialogTexts texts) {
  auto* dialog = new ConfirmDialog(context, texts);
  const bool accepted = co_await qCoro(dialog, &ConfirmDialog::closed);
  co_return accepted;
}

}  // namespace orvane
