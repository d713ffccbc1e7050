#pragma once

#include <QString>
#include <QWidget>

#include "ui/focus/focus_direction.h"

namespace orvane {

// Marks by which the focus policies recognise the mini player's controls and the two parts of a
// profile card and of a continue tile. A mark lives in the widget's "focusMark" property.
inline constexpr const char* kFocusMarkMiniClose = "orv.mini.close";
inline constexpr const char* kFocusMarkMiniPause = "orv.mini.pause";
inline constexpr const char* kFocusMarkMiniExpand = "orv.mini.expand";
inline constexpr const char* kFocusMarkProfileCard = "orv.profile.card";
inline constexpr const char* kFocusMarkProfileRemove = "orv.profile.remove";
inline constexpr const char* kFocusMarkContinueTile = "orv.continue.tile";
inline constexpr const char* kFocusMarkContinueRemove = "orv.continue.remove";
inline constexpr const char* kFocusMarkMiniPrefix = "orv.mini.";

// The widget's mark, empty when it has none.
QString focusMark(const QWidget* widget);
// Sets or (with an empty mark) clears the mark; FocusNode does this for the widgets it attaches to.
void setFocusMark(QWidget* widget, const QString& mark);

// True when the node is one of the mini player's controls.
bool isMiniPlayerFocus(const QWidget* node);

// The first eligible mini-player node in the root scope's traversal order other than `exclude`,
// or nullptr. The root scope is the window of `exclude`, else of `within`, else the active window.
QWidget* firstMiniPlayerFocus(QWidget* exclude, QWidget* within = nullptr);

// The policies' last resort: Right from outside the mini player moves into it when it shows.
// True when focus moved.
bool moveRightIntoMiniPlayer(QWidget* current, FocusDirection direction);

}  // namespace orvane
