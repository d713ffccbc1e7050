/*
 * Runs the start-up sequence once the page exists: it shows the boot progress cover, waits for the
 * profile list, and then either leaves for "/playlists" when no session is ready, leaves for the
 * route of a password prompt, or waits for the catalogue and leaves for "/home". Each wait goes
 * through waitMarked, which bounds it by a limit and moves the progress to a fixed mark only if it
 * outlasts its markAfter delay. Every path ends in leave, which fills the progress, routes after a
 * short pause and schedules the cover's removal on its own timer.
 */
#include "features/auth/splash_screen.h"

#include <QPainter>
#include <QTimer>

#include <memory>

#include "core/utils/boot_progress.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/signal_wait.h"
#include "state/catalog_controller.h"
#include "state/playlists_controller.h"
#include "state/session_ready_provider.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"

namespace orvane {

SplashScreen::SplashScreen(Inputs inputs, Timing timing, QWidget* parent)
    : QWidget(parent), in_(inputs), timing_(timing) {
  setObjectName(QStringLiteral("SplashScreen"));
  // Once the first frame is up.
  QTimer::singleShot(0, this, [this] { fireAndForget(run(), "splash"); });
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(kThemeBackground));
}

template <typename Source, typename Signal>
QCoro::Task<void> SplashScreen::waitMarked(Source* source, Signal signal,
                                           std::function<bool()> ready,
                                           std::chrono::milliseconds limit,
                                           std::chrono::milliseconds markAfter, double mark) {
  // A wait that lasts moves the progress on once; the timer ends with the wait.
  auto marker = std::make_unique<ClockTimer>(in_.clock);
  QObject::connect(marker.get(), &ClockTimer::timeout, [mark] { BootProgress::set(mark); });
  // The timer belongs to this coroutine frame, so it is destroyed when the wait returns. With the
  // defaults, a profile list that arrives after 100 ms never sets 0.96, but one that takes 300 ms
  // does.
  marker->start(markAfter);
  co_await guarded(this, waitFor(source, signal, std::move(ready), limit, in_.clock));
}

QCoro::Task<void> SplashScreen::run() {
  BootProgress::show();
  co_await in_.clock.sleep(timing_.first, this);
  // The marks only rise along the path: 0.93 here, 0.96 and 0.97 from the waits, and 1.0 in leave.
  BootProgress::set(0.93);

  PlaylistsController* playlists = &in_.playlists;
  co_await waitMarked(
      playlists, &PlaylistsController::playlistsChanged,
      [playlists] { return !playlists->state().isLoading(); }, timing_.playlistWait,
      timing_.playlistMarkAfter, 0.96);

  // Without a ready session the catalogue is not waited for at all.
  if (!in_.sessionReady.state()) {
    co_await leave(QStringLiteral("/playlists"));
    co_return;
  }
  if (const std::optional<PasswordPrompt> prompt =
          in_.passwordPrompt ? in_.passwordPrompt() : std::nullopt) {
    co_await leave(prompt->route, prompt->arguments);
    co_return;
  }
  CatalogController* catalog = &in_.catalog;
  co_await waitMarked(
      catalog, &CatalogController::catalogChanged,
      [catalog] { return !catalog->state().isLoading() || catalog->state().hasValue(); },
      timing_.catalogWait, timing_.catalogMarkAfter, 0.97);
  co_await leave(QStringLiteral("/home"));
}

QCoro::Task<void> SplashScreen::leave(QString target, RouteArguments arguments) {
  BootProgress::set(1.0);
  // Copies: going away replaces this page.
  Clock& clock = in_.clock;
  AppRouter& router = in_.router;
  const std::chrono::milliseconds beforeHide = timing_.beforeHide;
  // Records whether routing happened, so the cover's hide is scheduled before OwnerGone is thrown
  // again.
  bool went = false;
  try {
    co_await clock.sleep(timing_.beforeGo, this);
    if (arguments.isEmpty()) {
      router.go(target);
    } else {
      router.go(target, std::move(arguments));
    }
    went = true;
  } catch (const OwnerGone&) {
  }
  // The cover goes in every case, also when the splash went first: a timer of the cover's own,
  // not a wait of this page's.
  clock.callLater(beforeHide, &BootProgress::instance(), [] { BootProgress::hide(); });
  // Passes the loss of the page on to the awaiting caller once the hide has been scheduled.
  if (!went) throw OwnerGone();
}

}  // namespace orvane
