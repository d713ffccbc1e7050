#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "player/mini_player_geometry.h"

class QTimer;

namespace orvane {

class AppRouter;
class Clock;
class PlaybackController;

namespace mini_player {
class MiniCard;
}

// Draws the routed app content and, while the playback session is shown small, the mini player
// card above it: the session's one video view (the same engine as the full-screen player, so
// nothing reopens), the title, play/pause, expand and close. The card sits on the top-level
// window so that it floats above every route, dialogs and sheets included. It can be dragged by
// its video; a window resize puts it back at its default place. It gives way to the control that
// takes the keys and to the window's notices, moving off them where no scroll brings them clear.
// Made once for the app's lifetime; everything runs on the UI thread.
class MiniPlayerOverlay : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    PlaybackController& playback;
    AppRouter& router;
    Clock& clock;
  };

  // Takes `child` (the routed content) into itself; the three objects must outlive it.
  MiniPlayerOverlay(QWidget* child, Inputs inputs, QWidget* parent = nullptr);
  ~MiniPlayerOverlay() override;

  // The card while the session is shown small, else nullptr.
  QWidget* card() const;
  // Back to the full-screen player with the session as it is.
  QCoro::Task<void> expandToPlayer();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();
  void closeCard();
  void placeCard();
  void stackCard();
  void giveWay(const QWidget* node, const QRectF& place);
  void followFocus();
  void settleOnFocus();
  void watchNotices();
  void onDrag(QPointF delta);
  void onDragEnd();
  void watchHost(QWidget* host);

  Inputs in_;
  QWidget* child_ = nullptr;
  QPointer<mini_player::MiniCard> card_;
  QPointer<QWidget> host_;  // the card's parent: the top-level window
  std::optional<QPointF> dragOffset_;
  std::optional<QSize> lastSize_;
  mini_player::CardPlacement placement_;  // the card's home
  QPointF shownAt_;                       // where it shows, in this widget's coordinates
  // The focused control the card leaves clear, and where it will lie in the window.
  QPointer<QWidget> clearFor_;
  std::optional<QRectF> clearOf_;
  QTimer* settle_ = nullptr;
  static constexpr int kSettleLooks = 3;
  int settleLooks_ = 0;
};

}  // namespace orvane
