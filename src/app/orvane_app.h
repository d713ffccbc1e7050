#pragma once

#include <QWidget>

#include <memory>

#include "ui/toolkit_texts.h"

namespace orvane {

class AccentController;
class AppRouter;
class L10nProvider;
class LocaleController;
class ScreenMetricsScope;

// The app's root element: the theme from the accent setting, the language, and the wrappers
// around every route (hotkeys, viewport sync, screen metrics with the text scale kept within
// 1.0–1.3 and pointer navigation) with the router's navigator inside.
class OrvaneApp : public QWidget {
  Q_OBJECT
 public:
  // The four objects must outlive it. `content` stands for the router's navigator (a wrapper
  // around it, such as the mini player's overlay); the navigator itself when null.
  OrvaneApp(AppRouter& router, AccentController& accent, LocaleController& locale,
            const L10nProvider& texts, QWidget* parent = nullptr, QWidget* content = nullptr);
  ~OrvaneApp() override;

  static constexpr const char* kTitle = "Orvane IPTV Player";

  int appliedAccentIndex() const { return accentIndex_; }
  QString appliedLanguage() const { return language_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void followLanguage();
  // Escape or the remote's back key that no page took: one route back, when there is one.
  bool backOneRoute(QKeyEvent* event);

  AppRouter& router_;
  AccentController& accent_;
  LocaleController& locale_;
  const L10nProvider& texts_;
  ScreenMetricsScope* metrics_ = nullptr;
  int accentIndex_ = -1;
  QString language_;
  // The toolkit's own texts (dialog buttons, the file dialog) and locale in the app's language.
  ToolkitTexts toolkitTexts_;
  bool offeringBack_ = false;  // a back key is on its way through the shown page
};

}  // namespace orvane
