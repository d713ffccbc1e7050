#include "app/orvane_app.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QVBoxLayout>

#include "shared/widgets/theme/app_theme.h"
#include "app/router_provider.h"
#include "shared/widgets/focus/ruzu_rozo_hotkeys.h"
#include "shared/widgets/layout/screen_metrics_scope.h"
#include "shared/widgets/layout/viewport_sync.h"
#include "shared/providers/setting_providers.h"

namespace orvane {

OrvaneApp::OrvaneApp(AppScope& scope, QWidget* parent) : QWidget(parent), scope_(scope) {
  setObjectName(QStringLiteral("OrvaneApp"));
  setWindowTitle(QLatin1String(kTitle));
  AppRouter* router = scope.read(routerProvider);

  metrics_ = new ScreenMetricsScope(router->navigator());
  auto* viewport = new ViewportSync(metrics_);
  auto* hotkeys = new RuzuRozoHotkeys(viewport);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(hotkeys);
  // Content sees the window's metrics with the text scale kept within 1.0–1.3 and pointer input.
  const auto syncMetrics = [this, viewport] {
    ScreenMetrics m = viewport->metrics();
    m.textScale = clampTextScale(m.textScale);
    m.navigationMode = NavigationMode::Traditional;
    metrics_->setMetrics(m);
  };
  connect(viewport, &ViewportSync::rebuilt, this, syncMetrics);
  syncMetrics();

  scope.watch(accentIndexProvider, this, [this] { rebuild(); });
  scope.watch(localeProvider, this, [this] { rebuild(); });
  rebuild();
  if (router->currentLocation().isEmpty()) router->go(QStringLiteral("/splash"));
}

OrvaneApp::~OrvaneApp() {
  if (toolkitTexts_) QCoreApplication::removeTranslator(toolkitTexts_.get());
}

void OrvaneApp::rebuild() {
  const int index = scope_.read(accentIndexProvider);
  const QString language = scope_.read(localeProvider);
  if (index != accentIndex_) {
    accentIndex_ = index;
    const AppTheme theme = buildAppTheme(accentForIndex(index), appTextScale());
    // The style sheet first: applying one re-polishes the palette.
    setStyleSheet(theme.styleSheet());
    setPalette(theme.palette());
  }
  if (language != language_) {
    language_ = language;
    // The toolkit's own texts and direction follow the supported list ("tr", "en"); any other
    // language resolves to Turkish, so the layout stays left to right.
    const QString toolkit = language == QLatin1String("en") ? language : QStringLiteral("tr");
    if (!toolkitTexts_ || locale().name().left(2) != toolkit) {
      if (toolkitTexts_) QCoreApplication::removeTranslator(toolkitTexts_.get());
      toolkitTexts_ = std::make_unique<QTranslator>();
      if (toolkitTexts_->load(QLocale(toolkit), QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(toolkitTexts_.get());
      }
    }
    setLocale(QLocale(toolkit));
    setLayoutDirection(Qt::LeftToRight);
  }
}

}  // namespace orvane
