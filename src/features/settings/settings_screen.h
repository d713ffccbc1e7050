#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "state/auth/playlist_connector.h"
#include "features/settings/parental_lock_flows.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvane {

class AppRouter;
class AppSettings;
class BackendApi;
class CatalogRepository;
class DeadStreamsController;
class HistoryController;
class L10nProvider;
class NetworkSpeedTest;
class PlaybackController;
class PlaylistsController;
class SpeedTestCard;

namespace settings_ui {
class JumpRow;
}

// What the settings page reads and changes. Every object belongs to the app's state and outlives
// the page; the functions stand for platform facilities so tests can stand in for them.
struct SettingsDeps {
  L10nProvider* l10n = nullptr;
  AppSettings* settings = nullptr;  // required: the page shows and changes them
  PlaylistsController* playlists = nullptr;
  DeadStreamsController* deadStreams = nullptr;
  HistoryController* history = nullptr;
  PlaybackController* playback = nullptr;  // none: no mini player
  std::shared_ptr<CatalogRepository> repository;
  std::shared_ptr<AppStorage> storage;
  std::shared_ptr<BackendApi> backend;  // may be null: the built-in support link
  ParentalGate* gate = nullptr;
  std::optional<ParentalLockStores> parental;
  PlaylistConnector connector{PlaylistConnector::Deps{}};
  AppRouter* router = nullptr;
  // The maker's site ("scheme://host[:port]"): update feed, installer and legal pages.
  QString siteOrigin;
  // Opens a web address; false when nothing could open it.
  std::function<bool(const QUrl&)> openUrl;
  // Whether the computer is online (the scan stops while it is not).
  std::function<QCoro::Task<bool>()> online;
  // Opens the system's projection settings; false when that failed.
  std::function<QCoro::Task<bool>()> openMirror;
  // The QR text dialog; none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString hint, QString title)> scanQr;
  // The version of this build.
  QString version;
  QString buildNumber;
  // The device line; empty leaves it out.
  std::function<QCoro::Task<QString>()> deviceLabel;
  std::shared_ptr<NetworkSpeedTest> speedTester;  // null: the service from the environment

  // The desktop's URL launcher, projection settings, QR dialog, package and device information.
  void usePlatformFacilities();
};

// The settings tab: every local preference, a search that filters the page by section, jump
// pills, the parental locks, the dead-stream scan and the settings actions. The page stores
// nothing itself: each row calls one controller and the page follows the controllers' state.
class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBottomPadding = 36;
  static const QStringList& sectionKeys();

  explicit SettingsScreen(SettingsDeps deps, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // The search field's text, as typed.
  void setQuery(const QString& text);
  // The keys of the sections the current query leaves, in page order.
  QStringList visibleSections() const;
  // A jump pill (index in pill order): clears the search, marks the pill and scrolls there.
  void jumpTo(int pill);
  std::optional<QString> activeJump() const { return activeJump_; }
  int bottomPadding() const;
  QLineEdit* searchField() const { return search_; }
  QScrollArea* scrollArea() const { return scroll_; }

  // The actions; each completes when its flow has ended.
  QCoro::Task<void> scanDeadStreams();
  QCoro::Task<void> selectProfile(QString id);
  QCoro::Task<void> deleteProfile(QString id);
  QCoro::Task<void> scanQrCode();
  void addPlaylist();
  QCoro::Task<void> castToTv();
  QCoro::Task<void> clearCache();
  QCoro::Task<void> reloadCatalog();
  QCoro::Task<void> clearHistory();
  QCoro::Task<void> openSupport();
  QCoro::Task<void> checkUpdates();
  ParentalLockFlows& parentalFlows() { return *parental_; }

 private:
  void scheduleRebuild();
  void rebuild(bool withChrome = false);
  void rebuildSections();
  void rebuildChrome();
  QWidget* buildSection(const QString& key);
  QWidget* playlistsSection();
  QWidget* displaySection();
  QWidget* parentalSection();
  QWidget* playbackSection();
  QWidget* networkSection();
  QWidget* librarySection();
  QWidget* aboutSection();
  QString versionLine() const;
  QString deviceLine() const;
  void showAboutLines();
  bool hit(const QStringList& labels) const;
  bool miniShown() const;
  QString t(const char* key) const;
  // A count as the app's language writes it.
  QString number(qint64 count) const;
  // A fixed figure ("+25%", "3s") in the language's digits.
  QString digits(const QString& text) const;
  QString counted(const char* key, qint64 count, QLatin1String placeholder) const;
  // Capitals by the app language's rules.
  QString upper(const QString& text) const;
  void notify(const QString& text);
  // Starts an action without waiting; its failure is reported, never thrown into Qt.
  void launch(QCoro::Task<void> task, const char* what);

  SettingsDeps deps_;
  std::unique_ptr<ParentalLockFlows> parental_;
  QString query_;
  std::optional<QString> activeJump_;
  bool rebuildQueued_ = false;
  QString deviceLabel_;  // this computer's name, as the backend knows it
  QString versionText_;

  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  QWidget* chrome_ = nullptr;  // header and jump pills
  settings_ui::JumpRow* jumpRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  QWidget* sections_ = nullptr;
  QPointer<SpeedTestCard> speedCard_;
};

}  // namespace orvane
