#pragma once

#include <QWidget>

#include <QCoroTask>

#include "features/auth/sign_in_deps.h"

namespace orvane {

class FocusableTile;

// The add-playlist method chooser: a scanned code, the phone, an Xtream account, an M3U URL or
// an M3U file. The first card has the focus, so select starts the code input at once.
class OnboardingScreen : public QWidget {
  Q_OBJECT
 public:
  explicit OnboardingScreen(SignInDeps deps, QWidget* parent = nullptr);

  // The five cards in order.
  const QList<FocusableTile*>& cards() const { return cards_; }
  QString title() const;
  void back();
  // The camera card's action: asks for the code's text and follows it.
  QCoro::Task<void> scanAndHandleQr();
  // What a scanned text leads to (also run by scanAndHandleQr).
  void handleQrText(const QString& text);

 private:
  SignInDeps deps_;
  QList<FocusableTile*> cards_;
};

}  // namespace orvane
