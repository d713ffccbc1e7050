#pragma once

class QKeyEvent;

namespace orvane {

// The keys of a remote control, keyboard and media keyboard as Qt reports them. A gamepad's
// A button has no Qt key and never arrives here.
enum class RemoteKey {
  None,
  Up,
  Right,
  Down,
  Left,
  Select,       // Qt::Key_Select
  Enter,        // Qt::Key_Return
  NumpadEnter,  // Qt::Key_Enter
  Space,
  ContextMenu,  // Qt::Key_Menu
  Delete,
  Back,  // Qt::Key_Back (remote and browser back) and Escape
  PlayPause,
  Play,
  Pause,
  Stop,
  Next,
  Previous,
  FastForward,
  Rewind,
  ChannelUp,
  ChannelDown,
  PageUp,
  PageDown,
};

RemoteKey remoteKeyOf(int qtKey);
RemoteKey remoteKeyOf(const QKeyEvent& event);

// Keys that activate a control on key down and on every repeat: Select, Enter, numpad Enter and
// Space, pressed without Shift, Ctrl, Alt or Meta.
bool isActivationKey(const QKeyEvent& event);
// Select keys run the hold logic of a control with a secondary action (Space is not one).
bool isSelectKey(int qtKey);
// Menu keys run a control's secondary action on key down.
bool isMenuKey(int qtKey);
bool isBackKey(int qtKey);

}  // namespace orvane
