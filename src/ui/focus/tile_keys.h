#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QKeyEvent;

namespace orvane {

// The key rules of anything selectable: activation keys (Select, Enter, numpad Enter, Space) run
// the primary action on key down and on every repeat. With a secondary action, a select key acts
// on the release of a press it took, or runs the secondary action once it has been held for
// 520 ms, and the context-menu and Delete keys run the secondary action on key down. Keys it does
// not take are left unaccepted for enclosing handlers. Repeats and releases of a key pressed on
// another element never arrive (KeyPressOwner).
class TileKeys {
 public:
  struct Actions {
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    // Asked when the hold time runs out: a hidden element does nothing.
    std::function<bool()> isShown;
  };

  static constexpr std::chrono::milliseconds kHoldTime{520};

  // The hold timer lives with `owner` (named "holdTimer").
  explicit TileKeys(QObject* owner);

  // Whether a key is one the element acts on, so it wins over shortcuts on the same key.
  static bool wants(const QKeyEvent& event, bool hasLongPress);

  // Key down and its repeats; true when the key was taken (and accepted).
  bool press(QKeyEvent& event, const Actions& actions);
  // Key up; true when taken. Repeat releases of a held select key are swallowed.
  bool release(QKeyEvent& event, const Actions& actions);
  // Forgets a hold in progress.
  void cancel();

 private:
  QTimer* hold_;
  bool holding_ = false;  // a select key went down here and has not come up
  bool longPressFired_ = false;
  Actions held_;
};

}  // namespace orvane
