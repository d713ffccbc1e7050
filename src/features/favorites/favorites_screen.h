#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "features/favorites/favorites_page.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "state/content_filters.h"
#include "ui/focus/returning_focus.h"

class QKeyEvent;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class AppRouter;
class AppSettings;
class AppStorage;
class CatalogController;
class CatalogView;
class CategoryChip;
class ChannelTileDelegate;
class FavoritesController;
class FocusableTile;
class HistoryController;
class L10nProvider;
class LiveRowGestures;
class PlaybackController;
class VisibleCatalog;
struct ParentalGate;

// The favourites tab at "/favorites": the favourite channels, movies and series of the active
// catalogue under a summary hero, with kind pills, folder chips, a channel list and two poster
// rails. Channels play with the shown channels as the zap list; movies and series open their
// details. Every change goes through the favourites controller; the page keeps only its filters
// and edit mode, and is derived again whenever one of its inputs changes.
class FavoritesScreen : public QWidget {
  Q_OBJECT

 public:
  // Every reference must outlive the screen; `playback` may be null (nothing marked playing).
  struct Inputs {
    FavoritesController& favorites;
    CatalogController& catalog;
    HistoryController& history;
    L10nProvider& l10n;
    AppSettings& settings;  // the compact channel rows
    ContentFilters filters;
    std::shared_ptr<AppStorage> storage;
    ParentalGate& gate;
    AppRouter& router;
    PlaybackController* playback = nullptr;
  };

  explicit FavoritesScreen(Inputs inputs, QWidget* parent = nullptr);
  ~FavoritesScreen() override;

  const FavoritesPage& page() const { return page_; }
  const FavoritesPageState& filters() const { return state_; }

  // What the page shows now, for tests and the focus rules.
  CatalogView* liveList() const { return liveList_; }
  CatalogView* movieRail() const { return movieRail_; }
  CatalogView* seriesRail() const { return seriesRail_; }
  QList<FocusableTile*> kindPills() const { return kindPills_; }
  QList<CategoryChip*> folderChips() const { return folderChips_; }
  QList<FocusableTile*> heroTiles() const { return heroTiles_; }
  FocusableTile* editToggle() const { return editToggle_; }
  FocusableTile* watchNowButton() const { return watchNow_; }
  FocusableTile* browseLiveButton() const { return browseLive_; }
  FavoritesPage::Body shownBody() const { return page_.body; }

  void selectKind(FavKind kind);
  void selectFolder(const QString& folder);
  void toggleEditing();

  // A tap on an item: remove it while editing, else open it (channels with `liveList` to zap).
  void tapItem(const MediaItem& item, const QList<MediaItem>& liveList);
  QCoro::Task<void> openItem(MediaItem item, QList<MediaItem> liveList);
  // Removes the favourite, then offers to put it back (in its folder, at the top).
  QCoro::Task<void> unfavorite(MediaItem item);
  // Asks for the entry's folder and files it there (or nowhere).
  QCoro::Task<void> assignFolder(FavoriteEntry entry);

  // Derives the page again at once (changes are otherwise gathered into one rebuild).
  void rebuildNow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuildHeader();
  void rebuildHero();
  void rebuildPills();
  void rebuildChips();
  void refreshSections();
  FocusableTile* makeLogoTile(const MediaItem& item, int index);
  void longPress(const MediaItem& item);
  bool isCompact() const;
  QString t(const char* key) const;

  Inputs in_;
  VisibleCatalog* visible_ = nullptr;
  FavoritesPageState state_;
  FavoritesPage page_;
  bool rebuildQueued_ = false;
  ReturningFocus returning_;  // a favourite the undo is putting back

  QVBoxLayout* headerSlot_ = nullptr;

  QVBoxLayout* footerSlot_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  QScrollArea* content_ = nullptr;
  QVBoxLayout* listHeaderSlot_ = nullptr;  // the header's place over the content
  QVBoxLayout* heroSlot_ = nullptr;
  QVBoxLayout* pillsSlot_ = nullptr;
  QVBoxLayout* chipsSlot_ = nullptr;
  QWidget* liveTitle_ = nullptr;
  QWidget* movieTitle_ = nullptr;
  QWidget* seriesTitle_ = nullptr;
  CatalogView* liveList_ = nullptr;
  CatalogView* movieRail_ = nullptr;
  CatalogView* seriesRail_ = nullptr;
  LiveRowGestures* liveGestures_ = nullptr;
  ChannelTileDelegate* liveTiles_ = nullptr;  // inside liveList_'s delegate
  bool liveCompact_ = false;

  QList<FocusableTile*> kindPills_;
  QList<CategoryChip*> folderChips_;
  QList<FocusableTile*> heroTiles_;
  FocusableTile* editToggle_ = nullptr;
  FocusableTile* watchNow_ = nullptr;
  FocusableTile* browseLive_ = nullptr;
};

}  // namespace orvane
