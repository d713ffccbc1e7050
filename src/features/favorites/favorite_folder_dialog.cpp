/*
 * Builds the folder dialog's card on a ModalOverlay and turns its three buttons, or a dismissal,
 * into one optional answer carried by the closed signal. finish maps each Answer to a value and
 * hands the emit to closeOnce. The destructor answers nothing through answerGone.
 * askFavoriteFolder wraps a new dialog in a DialogReply bound to closed and completes with what
 * that signal carried.
 */
#include "features/favorites/favorite_folder_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/utils/text_rules.h"
#include "ui/adaptive_text_field.h"
#include "ui/dialog_reply.h"
#include "ui/dialog_surface.h"
#include "ui/focus/focusable_tile.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {
// The card's widest size, and the gap kept on each side of the window.
constexpr int kCardWidth = 460;
constexpr int kWindowMargin = 16;
}  // namespace

FavoriteFolderDialog::FavoriteFolderDialog(QWidget* context, const L10n& l10n,
                                           const QString& folder)
    : ModalOverlay(context, true) {
  setObjectName(QStringLiteral("favoriteFolderDialog"));
  controller_ = new TextController(folder, this);
  const AppTheme theme = buildAppTheme(paletteAccent(parentWidget()->palette()), appTextScale());

  auto* card = new DialogSurface(this);
  card->setObjectName(QStringLiteral("favoriteFolderCard"));
  // For example, a 400-pixel window gives a 368-pixel card (400 - 2 × 16). Windows wider than 492
  // pixels get the full 460.
  card->setFixedWidth(std::min(kCardWidth, parentWidget()->width() - 2 * kWindowMargin));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(16);

  auto* heading = new QLabel(l10n.t(QStringLiteral("favorite_folder")), card);
  heading->setObjectName(QStringLiteral("favoriteFolderTitle"));
  heading->setFont(theme.font(TextRole::titleLarge));
  heading->setWordWrap(true);
  column->addWidget(heading);

  AdaptiveTextField::Options options;
  options.decoration.hintText = l10n.t(QStringLiteral("favorite_folder_hint"));
  options.autofocus = true;
  options.font = theme.font(TextRole::bodyLarge);
  field_ = new AdaptiveTextField(controller_, std::move(options), card);
  field_->setObjectName(QStringLiteral("favoriteFolderField"));
  column->addWidget(field_);

  // Each button captures this QPointer, so a tap that arrives after the dialog is gone does
  // nothing.
  QPointer<FavoriteFolderDialog> self(this);
  // answer(a) makes the tap handler for one Answer, so the three buttons share one path into
  // finish.
  const auto answer = [self](Answer a) {
    return [self, a] {
      if (self) self->finish(a);
    };
  };
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  clear_ = makeDialogButton(QStringLiteral("favoriteFolderClear"), l10n.t(QStringLiteral("clear")),
                            false, answer(Answer::clear), parentWidget());
  cancel_ = makeDialogButton(QStringLiteral("favoriteFolderCancel"),
                             l10n.t(QStringLiteral("cancel")), false, answer(Answer::cancel),
                             parentWidget());
  save_ = makeDialogButton(QStringLiteral("favoriteFolderSave"), l10n.t(QStringLiteral("save")),
                           true, answer(Answer::save), parentWidget());
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  // The card is shown through the overlay together with the field's line edit.
  present(card, field_->lineEdit());
}

FavoriteFolderDialog::~FavoriteFolderDialog() {
  // A dialog torn down with its window still answers whoever waits for it.
  answerGone([this] { Q_EMIT closed(std::nullopt); });
}

void FavoriteFolderDialog::finish(Answer answer) {
  std::optional<QString> value;
  // Clear answers an empty string, which is not the same as the no-value answer that cancel leaves
  // in value.
  if (answer == Answer::clear) value = QString();
  // Save trims the text. A blank field therefore answers an empty string, just as clear does.
  if (answer == Answer::save) value = trimText(controller_->text());
  // closeOnce guards the emit, so a second answer (for example a tap racing a dismissal) emits
  // nothing more.
  closeOnce([this, &value] { Q_EMIT closed(value); });
}

QCoro::Task<std::optional<QString>> askFavoriteFolder(QWidget* context, L10n l10n,
                                                      QString folder) {
  // The reply waits on closed; the dialog goes with its overlay once it has answered.
  DialogReply<std::optional<QString>> answer(new FavoriteFolderDialog(context, l10n, folder),
                                              &FavoriteFolderDialog::closed);
  const std::optional<QString> text = co_await answer;
  co_return text;
}

}  // namespace orvane
