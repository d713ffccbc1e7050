#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

#include <QCoroTask>

namespace orvane {

class AppScope;
class AppRouter;

// The first route: waits for the profile list and, with a ready session, for the catalogue, then
// goes to "/home" or "/playlists" and takes the start-up cover away. Its body is the plain app
// background; the cover lies above it.
class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  struct Timing {
    std::chrono::milliseconds first{24};
    std::chrono::milliseconds playlistPoll{40};
    int playlistPolls = 40;
    std::chrono::milliseconds catalogPoll{50};
    int catalogPolls = 80;
    std::chrono::milliseconds beforeGo{80};
    std::chrono::milliseconds beforeHide{120};
  };

  SplashScreen(AppScope& scope, AppRouter& router, Timing timing, QWidget* parent = nullptr);
  SplashScreen(AppScope& scope, AppRouter& router, QWidget* parent = nullptr)
      : SplashScreen(scope, router, Timing{}, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QCoro::Task<void> run(QPointer<SplashScreen> self, AppScope* scope, AppRouter* router,
                               Timing timing);
  static QCoro::Task<void> leave(QPointer<SplashScreen> self, AppRouter* router, QString target,
                                 Timing timing);
};

}  // namespace orvane
