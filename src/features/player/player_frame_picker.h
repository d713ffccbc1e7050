#pragma once

#include <QList>

#include <QCoroTask>

#include <optional>

#include "core/utils/l10n.h"
#include "player/player_picture_fill.h"
#include "ui/modal_overlay.h"

namespace orvane {

class FocusableTile;

// The aspect modes as a bottom panel of preview cards: a header with the current mode, a hint
// and one card per mode (7 columns, or 4 on a narrow portrait window). Activating a card answers
// with its mode; the close button, Escape, Back and a click beside the panel answer none.
class PlayerAspectPanel : public ModalOverlay {
  Q_OBJECT
 public:
  PlayerAspectPanel(QWidget* context, PlayerAspectMode current, const L10n& l10n);
  ~PlayerAspectPanel() override;

  // In panel order.
  const QList<FocusableTile*>& cards() const { return cards_; }
  FocusableTile* closeButton() const { return close_; }
  int columns() const { return columns_; }
  double cardWidth() const { return cardWidth_; }
  void finish(int index);

 Q_SIGNALS:
  // The chosen mode's index in panel order, or -1.
  void closed(int index);

 protected:
  void dismiss() override { finish(-1); }
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* panel_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* hint_ = nullptr;
  FocusableTile* close_ = nullptr;
  QList<FocusableTile*> cards_;
  int columns_ = 7;
  double cardWidth_ = 0;
};

std::optional<PlayerAspectMode> aspectModeAt(int index);

QCoro::Task<std::optional<PlayerAspectMode>> showPlayerAspectPicker(QWidget* context,
                                                                     PlayerAspectMode current,
                                                                     L10n l10n);

}  // namespace orvane
