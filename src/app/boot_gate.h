#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "core/utils/l10n.h"

namespace orvane {

class AppPreparingScreen;
class AppScope;
class AppStorage;
class PreferenceStore;

// What a finished start hands to the state scope as its fixed values.
struct BootResult {
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<AppStorage> storage;
  I18nMaps i18n;
};

// The steps of a start, replaceable for tests.
struct BootSteps {
  std::function<std::shared_ptr<PreferenceStore>()> openPreferences;
  std::function<QCoro::Task<I18nMaps>()> loadTables;
  std::function<std::shared_ptr<AppStorage>(std::shared_ptr<PreferenceStore>)> makeStorage;
  // Gives the scope its fixed values and builds the app's root element in it.
  std::function<QWidget*(AppScope&, const BootResult&)> buildRoot;
  std::chrono::milliseconds beat{32};
  std::chrono::milliseconds retryDelay{800};
  // After this many failed starts in a row the cover says what went wrong.
  int failuresBeforeNotice = 3;

  // The real preference file, packaged tables, OS secret store and box folder.
  static BootSteps defaults(std::function<QWidget*(AppScope&, const BootResult&)> buildRoot);
};

// The app's first element: a progress cover over everything while the preference store, the
// translation tables and local storage open, then the state scope with the app's root under the
// cover. A failed start is tried again after a short wait, without end.
class BootGate : public QWidget {
  Q_OBJECT
 public:
  explicit BootGate(BootSteps steps, QWidget* parent = nullptr);
  ~BootGate() override;

  AppScope* scope() const { return scope_.get(); }
  QWidget* root() const { return root_; }
  AppPreparingScreen* cover() const { return cover_; }
  int failures() const { return failures_; }

 Q_SIGNALS:
  void ready();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> run(QPointer<BootGate> gate, BootSteps steps);
  void mount(const BootResult& result);
  void failed(const QString& message);
  void syncCover();

  BootSteps steps_;
  std::unique_ptr<AppScope> scope_;
  QPointer<QWidget> root_;
  AppPreparingScreen* cover_ = nullptr;
  int failures_ = 0;
};

}  // namespace orvane
