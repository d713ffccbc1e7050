/*
 * Drives start-up. After a short delay it polls the profile list, then, when a session is ready,
 * the catalogue, raising the boot progress as it goes. It then navigates to "/home" or
 * "/playlists" and hides the progress cover. Each poll loop is bounded by the Timing counts, so a
 * load that never finishes only delays navigation. The QPointer is checked after each await, so a
 * destroyed screen stops the sequence.
 */
#include "features/auth/presentation/splash_screen.h"

#include <QCoroTimer>
#include <QPainter>
#include <QTimer>

#include "shared/widgets/routing/app_router.h"
#include "shared/widgets/theme/app_theme.h"
#include "core/utils/boot_progress.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/catalog_providers.h"

namespace orvane {

SplashScreen::SplashScreen(AppScope& scope, AppRouter& router, Timing timing, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("SplashScreen"));
  AppScope* s = &scope;
  AppRouter* r = &router;
  // run starts on the next event-loop turn rather than inside the constructor.
  QTimer::singleShot(0, this, [this, s, r, timing] { run(QPointer<SplashScreen>(this), s, r, timing); });
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(kThemeBackground));
}

QCoro::Task<void> SplashScreen::run(QPointer<SplashScreen> self, AppScope* scope, AppRouter* router,
                                    Timing timing) {
  BootProgress::show();
  co_await QCoro::sleepFor(timing.first);
  if (!self) co_return;
  BootProgress::set(0.93);

  // Reading the providers creates them: the profiles start loading here, the catalogue below.
  for (int poll = 0; poll < timing.playlistPolls; ++poll) {
    if (!scope->read(playlistsProvider).isLoading()) break;
    if (poll == 6) BootProgress::set(0.96);
    co_await QCoro::sleepFor(timing.playlistPoll);
    if (!self) co_return;
  }
  if (!self) co_return;

  if (!scope->read(sessionReadyProvider)) {
    co_await leave(self, router, QStringLiteral("/playlists"), timing);
    co_return;
  }
  for (int poll = 0; poll < timing.catalogPolls; ++poll) {
    const auto& catalog = scope->read(catalogProvider);
    // The wait also ends once the catalogue has a value, even if it is still loading.
    if (!catalog.isLoading() || catalog.hasValue()) break;
    if (poll == 10) BootProgress::set(0.97);
    co_await QCoro::sleepFor(timing.catalogPoll);
    if (!self) co_return;
  }
  if (!self) co_return;
  co_await leave(self, router, QStringLiteral("/home"), timing);
}

QCoro::Task<void> SplashScreen::leave(QPointer<SplashScreen> self, AppRouter* router,
                                      QString target, Timing timing) {
  BootProgress::set(1.0);
  co_await QCoro::sleepFor(timing.beforeGo);
  // Only the navigation depends on the screen still existing; the cover is hidden after the second
  // pause either way.
  if (self) router->go(target);
  co_await QCoro::sleepFor(timing.beforeHide);
  BootProgress::hide();
}

}  // namespace orvane
