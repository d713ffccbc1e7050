#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/utils/l10n.h"
#include "ui/modal_overlay.h"

namespace orvane {

class AdaptiveTextField;
class FocusableTile;
class TextController;

// Files a favourite into a named folder: a heading, one field (focused, holding the current
// folder) and three buttons. "clear" answers an empty text, "cancel" answers nothing, "save"
// answers the field's text trimmed; Escape, Back and a click beside the card answer nothing.
// Emits `closed` once, then goes away.
class FavoriteFolderDialog : public ModalOverlay {
  Q_OBJECT

 public:
  FavoriteFolderDialog(QWidget* context, const L10n& l10n, const QString& folder);
  ~FavoriteFolderDialog() override;

  AdaptiveTextField* field() const { return field_; }
  FocusableTile* clearButton() const { return clear_; }
  FocusableTile* cancelButton() const { return cancel_; }
  FocusableTile* saveButton() const { return save_; }

  enum class Answer { clear, cancel, save };
  void finish(Answer answer);

 Q_SIGNALS:
  void closed(const std::optional<QString>& folder);

 protected:
  void dismiss() override { finish(Answer::cancel); }

 private:
  TextController* controller_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
  FocusableTile* clear_ = nullptr;
  FocusableTile* cancel_ = nullptr;
  FocusableTile* save_ = nullptr;
};

// Opens the dialog over `context`'s window; completes with its answer.
QCoro::Task<std::optional<QString>> askFavoriteFolder(QWidget* context, L10n l10n, QString folder);

}  // namespace orvane
