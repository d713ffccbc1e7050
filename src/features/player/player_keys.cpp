/*
 * Reads a key event as a player command: digits first, then the volume keys by their Qt key codes,
 * then everything else through remoteKeyOf; anything unmatched becomes PlayerKey::other.
 */
#include "features/player/player_keys.h"

#include <QKeyEvent>

#include "ui/focus/remote_keys.h"

namespace orvane {

PlayerKeyPress playerKeyOf(const QKeyEvent& event) {
  // E.g. Qt::Key_7 becomes digit 7 in the check below.
  const int qtKey = event.key();
  // The main keyboard's digits and the keypad's (which carry the keypad modifier) alike.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return {PlayerKey::digit, qtKey - Qt::Key_0};
  switch (qtKey) {
    case Qt::Key_VolumeUp:
      return {PlayerKey::volumeUp};
    case Qt::Key_VolumeDown:
      return {PlayerKey::volumeDown};
    case Qt::Key_VolumeMute:
      return {PlayerKey::mute};
    default:
      break;
  }
  // Channel and page keys and Next step like Up, Previous like Down, and select, enter and space
  // all toggle play.
  switch (remoteKeyOf(qtKey)) {
    case RemoteKey::Left:
      return {PlayerKey::left};
    case RemoteKey::Right:
      return {PlayerKey::right};
    case RemoteKey::Up:
    case RemoteKey::ChannelUp:
    case RemoteKey::PageUp:
    case RemoteKey::Next:
      return {PlayerKey::up};
    case RemoteKey::Down:
    case RemoteKey::ChannelDown:
    case RemoteKey::PageDown:
    case RemoteKey::Previous:
      return {PlayerKey::down};
    case RemoteKey::PlayPause:
    case RemoteKey::Select:
    case RemoteKey::Enter:
    case RemoteKey::NumpadEnter:
    case RemoteKey::Space:
      return {PlayerKey::playPause};
    case RemoteKey::Back:
      return {PlayerKey::back};
    default:
      return {PlayerKey::other};
  }
}

}  // namespace orvane
