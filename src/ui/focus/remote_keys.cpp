/*
 * Maps Qt key codes to the app's RemoteKey values and sorts keys into activation, select, menu and
 * back groups.
 */
#include "ui/focus/remote_keys.h"

#include <QKeyEvent>

namespace orvane {

RemoteKey remoteKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Up:
      return RemoteKey::Up;
    case Qt::Key_Right:
      return RemoteKey::Right;
    case Qt::Key_Down:
      return RemoteKey::Down;
    case Qt::Key_Left:
      return RemoteKey::Left;
    case Qt::Key_Select:
      return RemoteKey::Select;
    case Qt::Key_Return:
      return RemoteKey::Enter;
    case Qt::Key_Enter:
      return RemoteKey::NumpadEnter;
    case Qt::Key_Space:
      return RemoteKey::Space;
    case Qt::Key_Menu:
      return RemoteKey::ContextMenu;
    case Qt::Key_Delete:
      return RemoteKey::Delete;
    // Both codes give Back, so callers cannot tell a remote's Back from Escape.
    case Qt::Key_Back:
    case Qt::Key_Escape:
      return RemoteKey::Back;
    case Qt::Key_MediaTogglePlayPause:
      return RemoteKey::PlayPause;
    case Qt::Key_MediaPlay:
    // Both play codes map to the same value.
    case Qt::Key_Play:
      return RemoteKey::Play;
    case Qt::Key_MediaPause:
      return RemoteKey::Pause;
    case Qt::Key_MediaStop:
      return RemoteKey::Stop;
    case Qt::Key_MediaNext:
      return RemoteKey::Next;
    case Qt::Key_MediaPrevious:
      return RemoteKey::Previous;
    case Qt::Key_AudioForward:
      return RemoteKey::FastForward;
    case Qt::Key_AudioRewind:
      return RemoteKey::Rewind;
    case Qt::Key_ChannelUp:
      return RemoteKey::ChannelUp;
    case Qt::Key_ChannelDown:
      return RemoteKey::ChannelDown;
    case Qt::Key_PageUp:
      return RemoteKey::PageUp;
    case Qt::Key_PageDown:
      return RemoteKey::PageDown;
    // Every unlisted code, Tab for example, gives None.
    default:
      return RemoteKey::None;
  }
}

RemoteKey remoteKeyOf(const QKeyEvent& event) { return remoteKeyOf(event.key()); }

// Any of the four chord modifiers rejects the key, so Shift+Enter gives false. The keypad modifier
// is not in the mask, so numpad Enter still counts.
bool isActivationKey(const QKeyEvent& event) {
  constexpr auto kChords =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (event.modifiers() & kChords) return false;
  return isSelectKey(event.key()) || event.key() == Qt::Key_Space;
}

// Space is left out here; KeyPressOwner::isOwnedKey adds it on its own.
bool isSelectKey(int qtKey) {
  return qtKey == Qt::Key_Select || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

// Delete counts as a menu key as well as mapping to RemoteKey::Delete.
bool isMenuKey(int qtKey) { return qtKey == Qt::Key_Menu || qtKey == Qt::Key_Delete; }

bool isBackKey(int qtKey) { return qtKey == Qt::Key_Back || qtKey == Qt::Key_Escape; }

}  // namespace orvane
