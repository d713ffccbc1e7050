// Shows one scene of the application's theme at a given window size, for looking at by eye:
//   orvane_theme_gallery <scene> <width>x<height> [accent 0-3]
// Scenes:
//   cover    the start-up cover while the viewer's accent is already in force elsewhere;
//   pin      the PIN dialog over a list of channels on the moving backdrop, the field focused;
//   notice   a transient notice over a poster grid on the moving backdrop, one poster focused.
// The window stays open until it is closed.

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>
#include <cstdio>

#include "app/boot_gate.h"
#include "bench_catalog.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/catalog_view/channel_row_delegate.h"
#include "ui/catalog_view/poster_card_delegate.h"
#include "ui/cinematic_background.h"
#include "ui/pin_dialog.h"
#include "ui/theme/app_theme_host.h"
#include "ui/theme/packaged_fonts.h"
#include "ui/transient_notice.h"

using namespace orvane;

namespace {

const CatalogSnapshot& catalogue() {
  static const CatalogSnapshot snapshot =
      bench::benchCatalog(2'000, QStringLiteral("gallery-profile"), DateTime::nowUtc());
  return snapshot;
}

// A start that never gets past reading the tables, so the cover stays up.
QWidget* cover() {
  BootSteps steps;
  steps.openPreferences = [] { return std::shared_ptr<PreferenceStore>(); };
  steps.loadTables = []() -> QCoro::Task<I18nMaps> {
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return I18nMaps{};
  };
  return new BootGate(std::move(steps));
}

CatalogView* page(QWidget* window, CatalogView* view, int currentRow) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new CinematicBackground(view));
  view->setItems(currentRow < 0 ? catalogue().liveStreams : catalogue().vodStreams);
  if (currentRow >= 0) view->setCurrentRow(currentRow);
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString scene = args.value(1);
  const QStringList size = args.value(2).split(u'x');
  const int accent = args.value(3, QStringLiteral("0")).toInt();
  if (size.size() != 2 || (scene != u"cover" && scene != u"pin" && scene != u"notice")) {
    std::fprintf(stderr, "usage: orvane_theme_gallery <cover|pin|notice> WxH [accent 0-3]\n");
    return 2;
  }
  loadPackagedFonts();
  // The start-up theme first; the viewer's accent follows once the window is up, as the app
  // root applies it after the start.
  applyAppTheme(startupAppTheme(), ThemeChange::Immediate);

  QWidget* window = nullptr;
  if (scene == u"cover") {
    window = cover();
  } else {
    window = new QWidget;
    const bool pin = scene == u"pin";
    auto* view = pin ? new CatalogView(CatalogLayout::list(96, 8, {32, 24, 32, 24}),
                                       std::make_unique<ChannelRowDelegate>(QStringLiteral("LIVE")))
                     : new CatalogView(CatalogLayout::grid(180, 300, 16, {32, 24, 32, 24}),
                                       std::make_unique<PosterCardDelegate>());
    page(window, view, pin ? -1 : 1);
    view->setFocus();
    if (pin) {
      QTimer::singleShot(300, window, [window] {
        new PinDialog(window, {QStringLiteral("Enter PIN"), QStringLiteral("Parental PIN"),
                               QStringLiteral("Cancel"), QStringLiteral("Unlock")});
      });
    } else {
      QTimer::singleShot(300, window, [window] {
        TransientNotice::showIn(window, QStringLiteral("Wrong PIN. Please try again."),
                                std::chrono::hours(1));
      });
    }
  }
  window->resize(QSize(size[0].toInt(), size[1].toInt()));
  window->move(0, 0);
  window->show();
  window->activateWindow();
  applyAppTheme(buildAppTheme(accentForIndex(accent), appTextScale()), ThemeChange::Immediate);
  return app.exec();
}
