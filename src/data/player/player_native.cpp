/*
 * On the desktop, one shared event object never emits, and both cast calls complete with false.
 */
#include "data/player/player_native.h"

namespace orvane {

PlayerNativeEvents& PlayerNative::events() {
  static PlayerNativeEvents events;
  return events;
}

QCoro::Task<bool> PlayerNative::castAvailable() { co_return false; }

QCoro::Task<bool> PlayerNative::showCastPicker(bool, QString, QString, QString) { co_return false; }

}  // namespace orvane
