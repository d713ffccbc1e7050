/*
 * A modal PIN prompt built on ModalOverlay: a card with a title, an obscured numeric field and
 * Cancel and Confirm buttons. Submitting the field or pressing Confirm ends it as accepted, and
 * Cancel ends it as rejected. Destruction without either ends it as rejected with empty text.
 * Whichever comes first emits closed(accepted, text) once, through closeOnce.
 */
#include "shared/widgets/pin_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "shared/widgets/theme/app_theme.h"
#include "shared/widgets/focus/remote_keys.h"
#include "shared/widgets/adaptive_text_field.h"
#include "shared/widgets/dialog_surface.h"
#include "shared/widgets/focus/focusable_tile.h"
#include "shared/widgets/text_controller.h"

namespace orvane {

namespace {

constexpr int kCardWidth = 360;

}  // namespace

PinDialog::PinDialog(QWidget* context, const PinDialogTexts& texts)
    : ModalOverlay(context, false) {
  setObjectName(QStringLiteral("pinDialog"));
  // The controller must exist before buildCard, whose field binds to it, and the field must exist
  // before present focuses its line edit.
  controller_ = new TextController(QString(), this);
  QWidget* card = buildCard(texts);
  present(card, field_->lineEdit());
}

PinDialog::~PinDialog() {
  // A dialog torn down with its window still answers whoever waits for it.
  closeOnce([this] { Q_EMIT closed(false, QString()); });
}

QWidget* PinDialog::buildCard(const PinDialogTexts& texts) {
  // Colours come from the window that the overlay covers.
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()));
  auto* card = new DialogSurface(this);
  card->setObjectName(QStringLiteral("pinDialogCard"));
  card->setFixedWidth(kCardWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(16);

  auto* title = new QLabel(texts.title, card);
  title->setObjectName(QStringLiteral("pinDialogTitle"));
  title->setFont(theme.font(TextRole::titleLarge));
  column->addWidget(title);

  AdaptiveTextField::Options options;
  options.decoration.hintText = texts.hint;
  options.obscureText = true;
  options.keyboardType = KeyboardType::Number;
  options.textInputAction = TextInputAction::Done;
  options.autofocus = true;
  // The callbacks hold a QPointer, so one that fires after the dialog is gone does nothing.
  QPointer<PinDialog> self(this);
  options.onSubmitted = [self](const QString&) {
    if (self) self->finish(true);
  };
  field_ = new AdaptiveTextField(controller_, std::move(options), card);
  field_->setObjectName(QStringLiteral("pinDialogField"));
  column->addWidget(field_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(buildButton(QStringLiteral("pinDialogCancel"), texts.cancel, false, false));
  buttons->addWidget(buildButton(QStringLiteral("pinDialogConfirm"), texts.confirm, true, true));
  column->addLayout(buttons);
  return card;
}

QWidget* PinDialog::buildButton(const QString& name, const QString& text, bool primary,
                                bool accepted) {
  QPointer<PinDialog> self(this);
  return makeDialogButton(
      name, text, primary,
      [self, accepted] {
        if (self) self->finish(accepted);
      },
      parentWidget());
}

void PinDialog::finish(bool accepted) {
  // The text is read before closeOnce starts the teardown; capturing it by reference holds because
  // announce runs inside closeOnce.
  const QString text = controller_->text();
  closeOnce([this, accepted, &text] { Q_EMIT closed(accepted, text); });
}

}  // namespace orvane
