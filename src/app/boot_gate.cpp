#include "app/boot_gate.h"

#include <QCoroTimer>
#include <QTimer>

#include "shared/widgets/theme/app_theme.h"
#include "core/utils/boot_progress.h"
#include "core/errors/app_exception.h"
#include "core/storage/app_storage.h"
#include "core/storage/keychain_secret_store.h"
#include "core/storage/preference_store.h"
#include "shared/providers/app_scope.h"
#include "shared/providers/platform_providers.h"
#include "shared/widgets/app_preparing_screen.h"
#include "shared/widgets/window_lifecycle_watcher.h"

namespace orvane {

BootSteps BootSteps::defaults(std::function<QWidget*(AppScope&, const BootResult&)> buildRoot) {
  BootSteps steps;
  steps.openPreferences = [] { return PreferenceStore::load(); };
  steps.loadTables = [] { return loadI18nMaps(); };
  steps.makeStorage = [](std::shared_ptr<PreferenceStore> prefs) {
    return std::make_shared<AppStorage>(std::move(prefs), std::make_shared<KeychainSecretStore>());
  };
  steps.buildRoot = std::move(buildRoot);
  return steps;
}

BootGate::BootGate(BootSteps steps, QWidget* parent) : QWidget(parent), steps_(std::move(steps)) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kThemeBackground));
  setPalette(palette);

  cover_ = new AppPreparingScreen(BootProgress::progress(), {}, {}, this);
  cover_->setFocusPolicy(Qt::StrongFocus);
  connect(&BootProgress::instance(), &BootProgress::progressChanged, cover_,
          &AppPreparingScreen::setProgress);
  connect(&BootProgress::instance(), &BootProgress::coverChanged, this, &BootGate::syncCover);
  syncCover();

  // The boot starts once the first frame is up, so the cover paints before any work.
  QTimer::singleShot(0, this, [this] { run(QPointer<BootGate>(this), steps_); });
}

BootGate::~BootGate() {
  // The root reads the scope while it goes: it must go first.
  delete root_.data();
  scope_.reset();
}

void BootGate::resizeEvent(QResizeEvent*) {
  cover_->setGeometry(rect());
  if (root_) root_->setGeometry(rect());
}

void BootGate::syncCover() {
  cover_->setGeometry(rect());
  cover_->setVisible(BootProgress::cover());
  if (BootProgress::cover()) {
    cover_->raise();
    cover_->setFocus();
  }
}

QCoro::Task<void> BootGate::run(QPointer<BootGate> gate, BootSteps steps) {
  const auto mark = [&](double value) -> QCoro::Task<void> {
    BootProgress::set(value);
    co_await QCoro::sleepFor(steps.beat);
  };
  while (gate) {
    QString failure;
    try {
      co_await QCoro::sleepFor(steps.beat);
      if (!gate) co_return;
      co_await mark(0.14);
      co_await mark(0.22);
      if (!gate) co_return;
      BootResult result;
      result.prefs = steps.openPreferences();
      result.i18n = co_await steps.loadTables();
      if (!gate) co_return;
      co_await mark(0.36);
      result.storage = steps.makeStorage(result.prefs);
      co_await result.storage->init([](double p) { BootProgress::set(0.36 + 0.26 * p); });
      if (!gate) co_return;
      co_await mark(0.62);
      co_await mark(0.74);
      co_await mark(0.82);
      if (!gate) co_return;
      gate->mount(result);
      co_return;
    } catch (const AppException& e) {
      failure = e.message();
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    if (!gate) co_return;
    gate->failed(failure);
    co_await QCoro::sleepFor(steps.retryDelay);
  }
}

void BootGate::failed(const QString& message) {
  ++failures_;
  if (failures_ >= steps_.failuresBeforeNotice) {
    cover_->setNotice(QStringLiteral("Orvane could not start: %1. Trying again…").arg(message));
  }
}

void BootGate::mount(const BootResult& result) {
  failures_ = 0;
  cover_->setNotice({});
  scope_ = std::make_unique<AppScope>();
  root_ = steps_.buildRoot ? steps_.buildRoot(*scope_, result) : new QWidget();
  root_->setParent(this);
  new WindowLifecycleWatcher(root_, scope_->read(appLifecycleProvider));
  root_->setGeometry(rect());
  root_->show();
  cover_->raise();
  Q_EMIT ready();
}

}  // namespace orvane
