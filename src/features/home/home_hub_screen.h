#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/errors/error_text.h"
#include "features/history/watch_resume.h"
#include "features/home/home_hub_logic.h"
#include "models/epg_program.h"
#include "state/content_filters.h"
#include "ui/focus/returning_focus.h"

class QSpacerItem;
class QVBoxLayout;

namespace orvane {

class AppSettings;
class AppStorage;
class CatalogController;
class CatalogRepository;
class Clock;
class FavoritesController;
class FlagProvider;
class FocusableTile;
class HistoryController;
class HubIconButton;
class InboxUnreadProvider;
class L10nProvider;
class PlaybackController;
class PlaylistAlertController;
class PlaylistAlertDismissedProvider;
class PlaylistAlertFpProvider;
class OnAirTitles;
class PlaylistsController;

namespace hub {
class Header;
class DoorArea;
class Footer;
}  // namespace hub

// The landing page at "/home": a header (back, brand, bell with the unread count, search, switch
// playlist), the community alert banner, the live, movies and series doors with three actions, a
// strip of up to ten entries to continue, and a footer with the panel's expiry and the playlist
// name. It keeps no data of its own: every value is derived again from the app's state whenever
// that changes; only the programme on air on the hero channel is asked for, once per channel.
class HomeHubScreen : public QWidget {
  Q_OBJECT
 public:
  struct Deps {
    L10nProvider& l10n;
    AppSettings& settings;  // the language and the guide setting
    CatalogController& catalog;
    HistoryController& history;
    FavoritesController& favorites;
    PlaybackController& playback;
    FlagProvider& extrasLoading;
    ContentFilters filters;
    PlaylistsController& playlists;
    std::shared_ptr<AppStorage> storage;
    InboxUnreadProvider& unread;
    std::shared_ptr<CatalogRepository> repository;
    PlaylistAlertController& alerts;
    PlaylistAlertDismissedProvider& alertDismissed;
    PlaylistAlertFpProvider& alertFingerprint;
    WatchResumeDeps resume;  // gate, router
    Clock& clock;            // when the hero's programme ends
  };

  explicit HomeHubScreen(Deps deps, QWidget* parent = nullptr);
  ~HomeHubScreen() override;

  // What the page shows now (for tests and the focus engine).
  const std::optional<MediaItem>& hero() const { return hero_; }
  const QList<WatchProgress>& continueList() const { return entries_; }
  QString nowLine() const;
  QString expiryLine() const;
  QString playlistName() const;
  int badgeCount() const;
  bool showsError() const;
  HubAreaLayout areaLayout() const;
  HubWindowShape windowShape() const;
  QList<FocusableTile*> continueTiles() const;
  QList<FocusableTile*> removeButtons() const;
  FocusableTile* seeAllTile() const;
  FocusableTile* doorTile(int index) const;  // 0 live, 1 movies, 2 series
  FocusableTile* actionTile(int index) const;  // 0 favourites, 1 multiview, 2 settings
  HubIconButton* headerButton(int index) const;  // 0 back, 1 bell, 2 search, 3 switch

  QCoro::Task<void> openLive();
  QCoro::Task<void> removeEntry(WatchProgress entry);
  QCoro::Task<void> resumeEntry(WatchProgress entry);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<QRectF> miniCardRect() const;
  void scheduleRefresh();
  void refresh();
  QCoro::Task<void> loadHeroEpg(MediaItem hero);
  void forgetHeroOfOtherProfile(const CatalogSnapshot* catalog);
  void go(const QString& location);
  void push(const QString& location);

  Deps deps_;
  bool refreshQueued_ = false;

  // Derived on every refresh.
  std::optional<MediaItem> hero_;
  QList<MediaItem> live_;
  QList<WatchProgress> entries_;
  ReturningFocus returning_;  // an entry the strip's undo is putting back
  std::optional<PlaylistProfile> profile_;
  // Made again only for another catalogue (every publish, partial ones too) or live list.
  bool idSetsStale_ = true;
  std::unique_ptr<CatalogIdSets> idSets_;
  QList<MediaItem> positionsOf_;
  ItemPositions livePositions_;

  // The programme on air on the hero channel, until it ends; the profile it belongs to.
  std::optional<QString> heroEpgFor_;
  OnAirTitles* heroNow_ = nullptr;
  std::optional<QString> heroPlaylist_;

  QVBoxLayout* page_ = nullptr;
  QSpacerItem* gaps_[3] = {};
  hub::Header* header_ = nullptr;
  QWidget* errorSlot_ = nullptr;
  QWidget* errorView_ = nullptr;
  ErrorText errorMessage_;
  QWidget* banner_ = nullptr;
  hub::DoorArea* area_ = nullptr;
  hub::Footer* footer_ = nullptr;
};

}  // namespace orvane
