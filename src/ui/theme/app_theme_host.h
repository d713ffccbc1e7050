#pragma once

#include <QObject>

#include <chrono>

#include "ui/theme/app_theme.h"

namespace orvane {

// How a new theme reaches the screen.
enum class ThemeChange {
  Animated,   // windows shown now blend from the old look to the new one, 200 ms, linear
  Immediate,  // at once (the start-up theme)
};

// The one theme of the running application. A theme is built (buildAppTheme) when the accent or
// the text scale changes and handed to applyAppTheme, which makes it the palette, style sheet and
// font of every window, dialog, overlay and sheet. Widgets that paint with theme values read
// currentAppTheme() and repaint on themeChanged; none builds a theme of its own. Lives with the
// QApplication, on the UI thread.
class AppThemeHost : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kChangeDuration{200};

  // The host of this application, made on first use; null before a QApplication exists.
  static AppThemeHost* instance();

  const AppTheme& theme() const { return theme_; }
  // Whether a theme was applied yet; before that the theme is the start-up teal one.
  bool hasApplied() const { return applied_; }

 Q_SIGNALS:
  void themeChanged();

 private:
  explicit AppThemeHost(QObject* parent);
  friend void applyAppTheme(const AppTheme& theme, ThemeChange change);

  AppTheme theme_;
  bool applied_ = false;
};

// Makes `theme` the application's theme. A theme equal to the one in force (same accent and text
// scale) changes nothing.
void applyAppTheme(const AppTheme& theme, ThemeChange change = ThemeChange::Animated);

// The theme in force: the last one applied, else the start-up theme.
const AppTheme& currentAppTheme();

// The theme of the start-up, before preferences are read: the teal accent.
const AppTheme& startupAppTheme();

}  // namespace orvane
