#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvane {

class AuthCta;
class CinematicBackground;

// The full-screen sign-in scene: the animated dark backdrop with `child` over it and, when given,
// the call to action pinned to the bottom on a panel that fades the content out beneath it. The
// scene key names the scene (the screens pass one constant each); it is an identity only and
// nothing is loaded from it. Each scene has a backdrop of its own, so another scene starts a
// fresh one.
class AuthScene : public QWidget {
  Q_OBJECT
 public:
  AuthScene(const QString& sceneKey, QWidget* child, AuthCta* cta = nullptr,
            QWidget* parent = nullptr);

  const QString& sceneKey() const { return sceneKey_; }
  QWidget* child() const { return child_; }
  AuthCta* cta() const { return cta_; }
  CinematicBackground* background() const { return background_; }
  // The bottom panel holding the call to action, or nullptr without one.
  QWidget* ctaPanel() const { return panel_; }

  // How much of the scene's bottom the call-to-action panel covers; content that scrolls under
  // it keeps this much room at its end so that its last line can rise above the panel.
  static int ctaPanelHeight();
  // The call to action stays at most this wide on wide screens, centred.
  static constexpr int kCtaMaxWidth = 560;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placePanel();

  QString sceneKey_;
  QWidget* child_;
  AuthCta* cta_;
  CinematicBackground* background_ = nullptr;
  QWidget* panel_ = nullptr;
};

}  // namespace orvane
