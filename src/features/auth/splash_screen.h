#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

#include <QCoroTask>

#include "features/auth/password_prompt.h"

namespace orvane {

class AppRouter;
class CatalogController;
class Clock;
class PlaylistsController;
class SessionReadyProvider;

// The first route: waits for the profile list and, with a ready session, for the catalogue, then
// goes to "/home" or "/playlists" (or to the active profile's form when its password must be
// given again) and takes the start-up cover away. Its body is the plain app
// background; the cover lies above it.
class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  // What the splash waits for and where it goes; every object must outlive it.
  struct Inputs {
    PlaylistsController& playlists;
    SessionReadyProvider& sessionReady;
    CatalogController& catalog;
    AppRouter& router;
    Clock& clock;
    // The sign-in form that asks for the active profile's password again, when this run does
    // not hold it; none to go on.
    std::function<std::optional<PasswordPrompt>()> passwordPrompt = {};
  };

  struct Timing {
    std::chrono::milliseconds first{24};
    // The waits end as soon as what they wait for has arrived; the progress moves on a little
    // while they last.
    std::chrono::milliseconds playlistWait{1600};
    std::chrono::milliseconds playlistMarkAfter{240};
    std::chrono::milliseconds catalogWait{4000};
    std::chrono::milliseconds catalogMarkAfter{500};
    std::chrono::milliseconds beforeGo{80};
    std::chrono::milliseconds beforeHide{120};
  };

  SplashScreen(Inputs inputs, Timing timing, QWidget* parent = nullptr);
  explicit SplashScreen(Inputs inputs, QWidget* parent = nullptr)
      : SplashScreen(inputs, Timing{}, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<void> run();
  QCoro::Task<void> leave(QString target, RouteArguments arguments = {});
  template <typename Source, typename Signal>
  QCoro::Task<void> waitMarked(Source* source, Signal signal, std::function<bool()> ready,
                               std::chrono::milliseconds limit, std::chrono::milliseconds markAfter,
                               double mark);

  Inputs in_;
  Timing timing_;
};

}  // namespace orvane
