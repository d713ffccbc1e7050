#include "ui/focus/tile_keys.h"

#include <QKeyEvent>

#include "ui/focus/key_press_owner.h"
#include "ui/focus/remote_keys.h"

namespace orvane {

namespace {

void run(const std::function<void()>& action) {
  if (!action) return;
  const auto copy = action;  // the action may replace its owner's actions or delete the owner
  copy();
}

}  // namespace

TileKeys::TileKeys(QObject* owner) : hold_(new QTimer(owner)) {
  // Repeats and releases of a key pressed elsewhere never reach an element.
  KeyPressOwner::ensureInstalled();
  hold_->setObjectName(QStringLiteral("holdTimer"));
  hold_->setSingleShot(true);
  // A coarse timer may fire 5 % early, turning a firm press into a long one too soon.
  hold_->setTimerType(Qt::PreciseTimer);
  hold_->setInterval(kHoldTime);
  QObject::connect(hold_, &QTimer::timeout, owner, [this] {
    if (held_.isShown && !held_.isShown()) return;
    longPressFired_ = true;
    run(held_.onLongPress);
  });
}

bool TileKeys::wants(const QKeyEvent& event, bool hasLongPress) {
  if (isActivationKey(event)) return true;
  return hasLongPress && (isSelectKey(event.key()) || isMenuKey(event.key()));
}

// Select keys act on release (or after the hold time) so that a held key can mean the second
// action; Space always acts at once.
bool TileKeys::press(QKeyEvent& event, const Actions& actions) {
  if (actions.onLongPress && isMenuKey(event.key())) {
    if (event.isAutoRepeat()) return false;
    event.accept();
    run(actions.onLongPress);
    return true;
  }
  if (actions.onLongPress && isSelectKey(event.key())) {
    event.accept();
    if (!event.isAutoRepeat()) {
      holding_ = true;
      longPressFired_ = false;
      held_ = actions;
      hold_->start();
    }
    return true;
  }
  if (!isActivationKey(event)) return false;
  event.accept();
  run(actions.onTap);
  return true;
}

bool TileKeys::release(QKeyEvent& event, const Actions& actions) {
  const bool holdKey = actions.onLongPress && isSelectKey(event.key());
  // Some platforms pair every repeat with a release; only the last release counts.
  if (event.isAutoRepeat()) {
    event.setAccepted(holdKey);
    return holdKey;
  }
  if (!holdKey) return false;
  event.accept();
  hold_->stop();
  // Only the release of a press this element took (and did not turn into a long press) taps.
  const bool tap = holding_ && !longPressFired_;
  holding_ = false;
  longPressFired_ = false;
  held_ = {};
  if (tap) run(actions.onTap);
  return true;
}

void TileKeys::cancel() {
  hold_->stop();
  holding_ = false;
  held_ = {};
}

}  // namespace orvane
