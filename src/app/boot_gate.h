#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "core/utils/l10n.h"

namespace orvane {

class AppBrandLockup;
class AppPreparingScreen;
class AppStorage;
class Clock;
class InstanceClaim;
class PreferenceStore;

// What a finished start hands to the app: the opened preferences and storage and the tables.
struct BootResult {
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<AppStorage> storage;
  I18nMaps i18n;
};

// What the gate mounts once a start has finished: it owns the app's objects and shows one
// widget, which goes before the objects it shows.
class MountedApp {
 public:
  virtual ~MountedApp() = default;
  virtual QWidget* widget() = 0;
  // Starts the app's work once the widget is in place.
  virtual void start() = 0;
};

// The steps of a start, replaceable for tests.
struct BootSteps {
  using BuildRoot = std::function<std::unique_ptr<MountedApp>(const BootResult&)>;

  // Claims the app's data folders for this run before anything in them opens; when another run
  // holds them, the start ends there (none: nothing is claimed).
  std::function<std::unique_ptr<InstanceClaim>()> claimFolders;
  // The viewer's language read without writing anything, for a start that ends there; empty
  // when the preferences do not say.
  std::function<QString()> peekLanguage;
  std::function<std::shared_ptr<PreferenceStore>()> openPreferences;
  std::function<QCoro::Task<I18nMaps>()> loadTables;
  std::function<std::shared_ptr<AppStorage>(std::shared_ptr<PreferenceStore>)> makeStorage;
  // Builds the app over what the start opened.
  BuildRoot buildRoot;
  Clock* clock = nullptr;  // the system clock when none is given
  std::chrono::milliseconds beat{32};
  std::chrono::milliseconds retryDelay{800};
  // How long a start that found another run waits for it to answer its call, all told.
  std::chrono::milliseconds callWait{2000};
  // After this many failed starts in a row the gate stops trying by itself and asks the viewer
  // to try again or quit, saying what went wrong.
  int failuresBeforeNotice = 3;
  // Ends the app when the viewer chooses to quit (the application's quit when none is given).
  std::function<void()> quit;

  // The real preference file, packaged tables, OS secret store and box folder.
  static BootSteps defaults(BuildRoot buildRoot);
};

// The app's first element: a progress cover over everything while the preference store, the
// translation tables and local storage open, then the app built over them under the cover. A
// failed start is tried again after a short wait; after a few failures in a row the gate says
// why, in the viewer's language when the tables have loaded, and offers to try again or quit.
// First of all the gate claims the data folders: while another run of the app holds them, it
// opens nothing, says in the viewer's language that the app is already open, asks that run to
// bring its window to the front and quits, however the viewer ends it. Folders that cannot be
// locked at all are said like a failed start, before anything is written. The run that holds them
// comes to the front when a later start asks.
class BootGate : public QWidget {
  Q_OBJECT
 public:
  explicit BootGate(BootSteps steps, QWidget* parent = nullptr);
  ~BootGate() override;

  MountedApp* app() const { return app_.get(); }
  QWidget* root() const { return root_; }
  AppPreparingScreen* cover() const { return cover_; }
  int failures() const { return failures_; }
  // True while the gate waits for the viewer to choose after repeated failures.
  bool askingWayForward() const { return asking_; }
  // True once the gate found the data folders held by another run (and so opened nothing).
  bool foundAnotherRun() const { return anotherRun_; }

  // How long a start that found another run says so before it quits (its "done" ends it first).
  static constexpr std::chrono::milliseconds kAlreadyOpenNotice{6000};
  static constexpr double kAlreadyOpenLogo = 120;

 Q_SIGNALS:
  void ready();
  // A start that found another run has said so (its notice closed, or the viewer ended it).
  void alreadyOpenSaid();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> run();
  // False when another run holds the data folders: this start then ends.
  QCoro::Task<bool> claimFolders();
  QCoro::Task<void> sayAlreadyOpen();
  // Ends a start that found another run, once, whichever way the viewer ended it.
  void endAlreadyOpen();
  void comeToFront();
  void placeBrand();
  void quitApp();
  QCoro::Task<BootResult> attempt();
  QCoro::Task<void> mark(double progress);
  void mount(const BootResult& result);
  QCoro::Task<bool> askWayForward(std::exception_ptr failure);
  // The app's language as the preferences hold it (Turkish until they are read).
  QString language() const;
  L10n texts() const;
  void syncCover();

  BootSteps steps_;
  Clock& clock_;
  std::unique_ptr<MountedApp> app_;
  QPointer<QWidget> root_;
  AppPreparingScreen* cover_ = nullptr;
  int failures_ = 0;
  bool asking_ = false;
  bool anotherRun_ = false;
  bool endingAlreadyOpen_ = false;
  std::unique_ptr<InstanceClaim> claim_;
  QWidget* brand_ = nullptr;  // shown in place of the cover by a start that found another run
  QString peekedLanguage_;
  // What the last attempt loaded, to say why a start fails in the viewer's language.
  I18nMaps tables_;
  std::shared_ptr<PreferenceStore> prefs_;
};

}  // namespace orvane
