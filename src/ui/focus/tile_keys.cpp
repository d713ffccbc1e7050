#include "ui/focus/tile_keys.h"

#include <QKeyEvent>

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
  const bool fired = longPressFired_;
  longPressFired_ = false;
  held_ = {};
  if (!fired) run(actions.onTap);
  return true;
}

void TileKeys::cancel() {
  hold_->stop();
  held_ = {};
}

}  // namespace orvane
