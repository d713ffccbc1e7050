#include "app/orvane_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QVBoxLayout>

#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/focus/remote_keys.h"
#include "ui/focus/ruzu_rozo_hotkeys.h"
#include "ui/layout/screen_metrics_scope.h"
#include "ui/layout/viewport_sync.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

OrvaneApp::OrvaneApp(AppRouter& router, AccentController& accent, LocaleController& locale,
                     const L10nProvider& texts, QWidget* parent, QWidget* content)
    : QWidget(parent), router_(router), accent_(accent), locale_(locale), texts_(texts) {
  setObjectName(QStringLiteral("OrvaneApp"));
  setWindowTitle(QLatin1String(kTitle));

  metrics_ = new ScreenMetricsScope(content ? content : router.navigator());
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
    // The text scale is one of the theme's inputs.
    if (accentIndex_ >= 0) rebuild();
  };
  connect(viewport, &ViewportSync::rebuilt, this, syncMetrics);
  syncMetrics();

  connect(&accent_, &SettingNotifier::valueChanged, this, &OrvaneApp::rebuild);
  connect(&locale_, &SettingNotifier::valueChanged, this, &OrvaneApp::rebuild);
  // The tables of a new language may come after the setting's own signal.
  connect(&texts_, &L10nProvider::l10nChanged, this, &OrvaneApp::followLanguage);
  rebuild();
}

OrvaneApp::~OrvaneApp() = default;

void OrvaneApp::rebuild() {
  const int index = accent_.state();
  const QString language = locale_.state();
  accentIndex_ = index;
  // One theme for every window, dialog and overlay; an unchanged one is left as it is.
  applyAppTheme(buildAppTheme(accentForIndex(index), appTextScale()));
  if (language != language_) {
    language_ = language;
    followLanguage();
  }
}

void OrvaneApp::followLanguage() {
  // The toolkit's texts (standard buttons, the file dialog, the back tooltip) and the locale of
  // its dates and numbers follow the app's language, as every other text does; the layout stays
  // left to right in every language.
  toolkitTexts_.use(locale_.state(), texts_.state());
  setLocale(QLocale(toolkitTexts_.language()));
  setLayoutDirection(Qt::LeftToRight);
}

bool OrvaneApp::backOneRoute(QKeyEvent* event) {
  if (!isBackKey(event->key())) return false;
  event->accept();
  if (!event->isAutoRepeat() && router_.canPop()) router_.pop();
  return true;
}

void OrvaneApp::keyPressEvent(QKeyEvent* event) {
  if (!backOneRoute(event)) QWidget::keyPressEvent(event);
}

bool OrvaneApp::eventFilter(QObject* watched, QEvent* event) {
  // With no focus widget (a page just shown before anything in it took the keys) the window
  // itself receives them, and they never pass through the page or the root. A back key goes to
  // the shown page as if it held the focus, so the page and its ancestors answer as they would
  // (a tab of the shell leads home), and the root last.
  if (watched != window() || event->type() != QEvent::KeyPress || QApplication::focusWidget())
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!isBackKey(key->key())) return false;
  QWidget* page = router_.shownPage();
  if (offeringBack_ || !page || !isAncestorOf(page)) return backOneRoute(key);
  QKeyEvent offered(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                    key->isAutoRepeat(), key->count());
  offeringBack_ = true;
  QApplication::sendEvent(page, &offered);
  offeringBack_ = false;
  if (!offered.isAccepted()) backOneRoute(key);
  key->accept();
  return true;
}

void OrvaneApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (QWidget* top = window(); top != this) {
    top->removeEventFilter(this);
    top->installEventFilter(this);
  }
}

}  // namespace orvane
