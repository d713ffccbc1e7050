/*
 * Shows a modal card over the window of `context` with a title, one text field and Cancel/OK
 * buttons, and turns its answer into an awaitable result. Both buttons call finish, which, like
 * the destructor, goes through closeOnce to emit `closed` with the trimmed text or nullopt.
 * showQrScanner connects a QrAnswer to that signal before awaiting and resumes its caller on a
 * later event-loop turn.
 */
#include "shared/widgets/qr_scanner_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <QTimer>

#include <coroutine>
#include <memory>

#include "core/utils/text_rules.h"
#include "shared/widgets/adaptive_text_field.h"
#include "shared/widgets/dialog_surface.h"
#include "shared/widgets/focus/focusable_tile.h"
#include "shared/widgets/text_controller.h"
#include "shared/widgets/theme/app_theme.h"

namespace orvane {

namespace {
// Upper bound of the card's width; with kWindowMargin on each side, a 500 px window gives min(560,
// 500 - 32) = 468 px.
constexpr int kCardWidth = 560;
constexpr int kWindowMargin = 16;
}  // namespace

QrScannerDialog::QrScannerDialog(QWidget* context, const QString& hint, const QString& title)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("qrScannerDialog"));
  controller_ = new TextController(QString(), this);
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

  // The buttons' callbacks hold only this guard, so a press that arrives after the dialog is
  // deleted does nothing.
  QPointer<QrScannerDialog> self(this);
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
  closeOnce([this] { Q_EMIT closed(std::nullopt); });
}

// Looked up in Qt's own QPlatformTheme translation context, so the labels follow Qt's translations
// of the standard buttons.
QString QrScannerDialog::cancelLabel() {
  return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

QString QrScannerDialog::okLabel() { return QCoreApplication::translate("QPlatformTheme", "OK"); }

// Cancel, or OK with nothing but spaces, both answer nullopt: "  " trims to empty, while " abc "
// answered with OK gives "abc".
void QrScannerDialog::finish(bool accepted) {
  const QString text = trimText(controller_->text());
  closeOnce([this, accepted, &text] {
    Q_EMIT closed(accepted && !text.isEmpty() ? std::optional<QString>(text) : std::nullopt);
  });
}

namespace {

// The dialog's one answer, awaited. A signal awaited with the dialog as its context would be
// lost when the dialog is deleted before it answers (its own destructor answers), so the answer
// is kept here and the waiter resumed on the next turn of the event loop, never inside the
// dialog's teardown.
struct QrAnswer {
  // Shared between the awaiter and the slot connected to `closed`, so the answer survives
  // whichever of them ends first.
  struct State {
    std::optional<QString> text;
    bool done = false;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  // Connected without a context object: the slot stays connected for the dialog's whole life,
  // including its destructor's emission.
  explicit QrAnswer(QrScannerDialog* dialog) {
    QObject::connect(dialog, &QrScannerDialog::closed,
                     [state = state](const std::optional<QString>& text) {
                       state->text = text;
                       state->done = true;
                       // A waiter exists only if the coroutine suspended; an answer that came
                       // before co_await is picked up by await_ready instead.
                       if (const auto waiter = state->waiter) {
                         state->waiter = {};
                         QTimer::singleShot(0, [waiter] { waiter.resume(); });
                       }
                     });
  }
  bool await_ready() const noexcept { return state->done; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
  std::optional<QString> await_resume() const { return state->text; }
};

}  // namespace

// The answer is hooked up right after construction, before the await, so no emission goes unheard.
QCoro::Task<std::optional<QString>> showQrScanner(QWidget* context, QString hint, QString title) {
  QrAnswer answer(new QrScannerDialog(context, hint, title));
  const std::optional<QString> text = co_await answer;
  co_return text;
}

}  // namespace orvane
