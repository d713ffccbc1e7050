#pragma once

#include "player/player_input_controller.h"

class QKeyEvent;

namespace orvane {

struct PlayerKeyPress {
  PlayerKey key = PlayerKey::other;
  int digit = 0;  // for PlayerKey::digit
};

// The player's name for a key of the keyboard, the keypad or a remote.
PlayerKeyPress playerKeyOf(const QKeyEvent& event);

}  // namespace orvane
