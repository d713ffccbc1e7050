#include "app/boot_gate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/instance_claim.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/utils/boot_progress.h"
#include "core/utils/clock.h"
#include "core/utils/guarded_task.h"
#include "core/utils/log.h"
#include "storage/app_storage.h"
#include "storage/box_exception.h"
#include "storage/data_folder_lock.h"
#include "storage/keychain_secret_store.h"
#include "storage/preference_store.h"
#include "ui/app_brand_lockup.h"
#include "ui/app_preparing_screen.h"
#include "ui/confirm_dialog.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/remote_keys.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"
#include "ui/transient_notice.h"

namespace orvane {

BootSteps BootSteps::defaults(BuildRoot buildRoot) {
  BootSteps steps;
  steps.claimFolders = [] { return InstanceClaim::claim(DataFolderLock::defaultFolders()); };
  steps.peekLanguage = [] {
    return PreferenceStore::peekString(QStringLiteral("locale")).value_or(QString());
  };
  steps.openPreferences = [] { return PreferenceStore::load(); };
  steps.loadTables = [] { return loadI18nMaps(); };
  steps.makeStorage = [](std::shared_ptr<PreferenceStore> prefs) {
    return std::make_shared<AppStorage>(std::move(prefs), std::make_shared<KeychainSecretStore>());
  };
  steps.buildRoot = std::move(buildRoot);
  return steps;
}

BootGate::BootGate(BootSteps steps, QWidget* parent)
    : QWidget(parent),
      steps_(std::move(steps)),
      clock_(steps_.clock ? *steps_.clock : Clock::system()) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kThemeBackground));
  setPalette(palette);

  cover_ = new AppPreparingScreen(BootProgress::progress(), {}, {}, this);
  cover_->setFocusPolicy(Qt::StrongFocus);
  // The stored language from the first frame (Turkish when none is stored): the preferences are
  // only peeked at here, as nothing is opened before the data folders are claimed.
  if (steps_.peekLanguage) peekedLanguage_ = steps_.peekLanguage();
  cover_->setLanguage(language());
  // The cover keeps the start-up look whatever accent the preferences bring. A theme change
  // re-polishes every widget from the application's palette, so the accent roles of the cover's
  // own widgets are set again after each change.
  cover_->setPalette(startupAppTheme().palette());
  const auto keepStartupAccent = [cover = cover_] {
    const QPalette startup = startupAppTheme().palette();
    for (QWidget* w : cover->findChildren<QWidget*>()) {
      QPalette p = w->palette();
      for (const auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Link,
                              QPalette::LinkVisited})
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
          p.setColor(group, role, startup.color(group, role));
      w->setPalette(p);
    }
  };
  keepStartupAccent();
  connect(AppThemeHost::instance(), &AppThemeHost::themeChanged, cover_, keepStartupAccent);
  connect(&BootProgress::instance(), &BootProgress::progressChanged, cover_,
          &AppPreparingScreen::setProgress);
  connect(&BootProgress::instance(), &BootProgress::coverChanged, this, &BootGate::syncCover);
  syncCover();

  // The boot starts once the first frame is up, so the cover paints before any work.
  QTimer::singleShot(0, this, [this] { fireAndForget(run(), "start-up"); });
}

BootGate::~BootGate() {
  // The widget shows the app's objects: it goes first.
  delete root_.data();
  app_.reset();
}

void BootGate::resizeEvent(QResizeEvent*) {
  cover_->setGeometry(rect());
  if (root_) root_->setGeometry(rect());
  placeBrand();
}

void BootGate::placeBrand() {
  if (!brand_) return;
  QRect place(QPoint(), brand_->sizeHint());
  place.moveCenter(rect().center());
  brand_->setGeometry(place);
}

void BootGate::syncCover() {
  if (anotherRun_) return;
  cover_->setGeometry(rect());
  // The cover hands the keys to the page it uncovered, at the page's own entry control, else its
  // first control: hidden with them, it would leave them nowhere or on a hidden widget.
  const bool handsOver = !BootProgress::cover() && window()->focusWidget() == cover_ && root_;
  if (handsOver) cover_->clearFocus();
  cover_->setVisible(BootProgress::cover());
  if (BootProgress::cover()) {
    cover_->raise();
    cover_->setFocus();
  } else if (handsOver) {
    if (QWidget* target = focus::pageKeysTarget(root_)) target->setFocus(Qt::OtherFocusReason);
  }
}

QCoro::Task<void> BootGate::mark(double progress) {
  BootProgress::set(progress);
  co_await clock_.sleep(steps_.beat, this);
}

QCoro::Task<BootResult> BootGate::attempt() {
  co_await clock_.sleep(steps_.beat, this);
  co_await mark(0.14);
  co_await mark(0.22);
  BootResult result;
  result.prefs = steps_.openPreferences();
  if (prefs_) result.prefs->carryRecovery(prefs_->recovery());
  prefs_ = result.prefs;
  // From here the app's own language is known: the cover speaks it, as the dialogs do.
  cover_->setLanguage(language());
  result.i18n = co_await guarded(this, steps_.loadTables());
  tables_ = result.i18n;
  co_await mark(0.36);
  result.storage = steps_.makeStorage(result.prefs);
  const std::shared_ptr<AppStorage> storage = result.storage;
  std::function<void(double)> progress = [](double p) { BootProgress::set(0.36 + 0.26 * p); };
  co_await guarded(this, storage->init(std::move(progress)));
  co_await mark(0.62);
  co_await mark(0.74);
  co_await mark(0.82);
  co_return result;
}

QCoro::Task<bool> BootGate::claimFolders() {
  if (!steps_.claimFolders) co_return true;
  while (true) {
    claim_ = steps_.claimFolders();
    if (claim_->held()) {
      connect(claim_.get(), &InstanceClaim::frontAsked, this, &BootGate::comeToFront);
      co_return true;
    }
    if (!claim_->cannotLock()) break;
    // Unlocked, a second run could write beside this one: nothing opens, the viewer hears why in
    // their language and chooses.
    if (steps_.peekLanguage) peekedLanguage_ = steps_.peekLanguage();
    cover_->setLanguage(language());
    if (tables_.isEmpty()) tables_ = co_await guarded(this, steps_.loadTables());
    const bool again = co_await askWayForward(std::make_exception_ptr(
        BoxException("the data folders cannot be locked", StorageFault::noAccess)));
    if (!again) {
      quitApp();
      co_return false;
    }
    cover_->setNotice({});
  }
  anotherRun_ = true;
  co_await sayAlreadyOpen();
  co_return false;
}

QCoro::Task<void> BootGate::sayAlreadyOpen() {
  if (steps_.peekLanguage) peekedLanguage_ = steps_.peekLanguage();
  cover_->setLanguage(language());
  tables_ = co_await guarded(this, steps_.loadTables());
  const L10n t = texts();
  const QString text = t.t(QStringLiteral("already_open"));
  qCWarning(lcApp, "another run of the app holds its data folders: %s", qUtf8Printable(text));
  // Nothing is being prepared: the brand alone stays behind the notice, with no progress.
  cover_->hide();
  brand_ = new AppBrandLockup(kAlreadyOpenLogo, std::nullopt, AppBrandLayout::stack, this);
  brand_->show();
  placeBrand();
  // The keys come to the gate, where back or OK ends this start.
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);
  // Closing the window ends this start the same way.
  if (window() != this) window()->installEventFilter(this);
  // From here on nothing waits in a coroutine: the ways to end this start are calls on the gate,
  // so none of them can reach anything once the gate and its event loop are gone.
  TransientNotice* notice = TransientNotice::showIn(
      this, text, NoticeAction{t.t(QStringLiteral("done")), [] {}}, kAlreadyOpenNotice);
  if (notice) {
    connect(notice, &TransientNotice::closed, this, &BootGate::endAlreadyOpen);
  } else {
    endAlreadyOpen();
  }
}

void BootGate::endAlreadyOpen() {
  // The notice's button, its time, a key and the window's closing may all come at once.
  if (endingAlreadyOpen_) return;
  endingAlreadyOpen_ = true;
  Q_EMIT alreadyOpenSaid();
  // The running window comes forward as this one goes, so nothing covers it.
  window()->hide();
  claim_->askHolderToFront(
      this,
      [this](bool heard) {
        if (!heard) qCWarning(lcApp, "the running app did not answer");
        quitApp();
      },
      steps_.callWait);
}

void BootGate::keyPressEvent(QKeyEvent* event) {
  // The viewer need not wait for the notice's time: back or OK ends this start at once.
  if (anotherRun_ && (isBackKey(event->key()) || isActivationKey(*event))) {
    event->accept();
    endAlreadyOpen();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BootGate::closeEvent(QCloseEvent* event) {
  if (anotherRun_) {
    // Ended as by its button: the running window is still called, then this start quits.
    event->ignore();
    endAlreadyOpen();
    return;
  }
  QWidget::closeEvent(event);
}

bool BootGate::eventFilter(QObject* watched, QEvent* event) {
  if (anotherRun_ && watched == window() && event->type() == QEvent::Close) {
    event->ignore();
    endAlreadyOpen();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void BootGate::comeToFront() {
  qCInfo(lcApp, "a later start asked for the window");
  QWidget* top = window();
  top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
  top->show();
  top->raise();
  top->activateWindow();
}

void BootGate::quitApp() {
  if (steps_.quit) {
    steps_.quit();
  } else {
    QCoreApplication::quit();
  }
}

QCoro::Task<void> BootGate::run() {
  if (!co_await claimFolders()) co_return;
  while (true) {
    std::exception_ptr failure;
    try {
      const BootResult result = co_await attempt();
      mount(result);
      co_return;
    } catch (const OwnerGone&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (++failures_ < steps_.failuresBeforeNotice) {
      co_await clock_.sleep(steps_.retryDelay, this);
      continue;
    }
    // Never in a loop without end: the viewer hears why and chooses.
    const bool again = co_await askWayForward(failure);
    if (!again) {
      quitApp();
      co_return;
    }
    failures_ = 0;
    cover_->setNotice({});
  }
}

QString BootGate::language() const {
  if (prefs_) return prefs_->getString(QStringLiteral("locale")).value_or(QStringLiteral("tr"));
  return peekedLanguage_.isEmpty() ? QStringLiteral("tr") : peekedLanguage_;
}

L10n BootGate::texts() const { return L10n::forLanguage(tables_, language()); }

QCoro::Task<bool> BootGate::askWayForward(std::exception_ptr failure) {
  QString reason;
  try {
    std::rethrow_exception(failure);
  } catch (const AppException& e) {
    reason = e.message();
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  } catch (...) {
    // Of no type that carries a text: the reason stays unnamed.
  }
  // Before the tables load there is only English to say it in.
  const L10n t = texts();
  // A failure of a known kind is said in the viewer's words; of any other kind, the technical
  // text is the one clue there is to why the app cannot start.
  if (errorKindOf(failure) != ErrorKind::unknown && !t.strings().isEmpty())
    reason = describeError(failure, t).headline;
  const auto text = [&t](const char* key, const char* english) {
    const QString found = t.t(QString::fromLatin1(key));
    return found == QLatin1String(key) ? QString::fromUtf8(english) : found;
  };
  const QString why =
      storageFaultOf(failure) == StorageFault::diskFull
          ? text("boot_failed_full", "The disk is full. Free some space, then try again.")
          : text("boot_failed_other", "Its data could not be opened: {reason}")
                .replace(QStringLiteral("{reason}"), reason);
  cover_->setNotice(text("boot_failed_title", "Orvane could not start") + QStringLiteral(": ") +
                    why);
  ConfirmDialogTexts question{text("boot_failed_title", "Orvane could not start"), why,
                              text("quit_app", "Quit"), text("retry", "Retry")};
  asking_ = true;
  const bool again = co_await guarded(this, askConfirmation(this, question));
  asking_ = false;
  co_return again;
}

void BootGate::mount(const BootResult& result) {
  failures_ = 0;
  cover_->setNotice({});
  if (steps_.buildRoot) app_ = steps_.buildRoot(result);
  root_ = app_ ? app_->widget() : new QWidget();
  root_->setParent(this);
  root_->setGeometry(rect());
  root_->show();
  cover_->raise();
  if (app_) app_->start();
  Q_EMIT ready();
}

}  // namespace orvane
