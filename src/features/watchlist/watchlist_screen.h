#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "models/media_item.h"
#include "state/saved_items.h"
#include "state/content_filters.h"

class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class AppRouter;
class AppStorage;
class CatalogController;
class CatalogView;
class EmptyView;
class L10nProvider;
class PlaybackController;
class VisibleCatalog;
class WatchlistController;
struct ParentalGate;

// The watchlist at "/watchlist": the entries that resolve in the active catalogue as a channel
// list and two poster rails. Channels play with the listed channels as the zap list; movies and
// series open their details. The page changes nothing and keeps no state of its own.
class WatchlistScreen : public QWidget {
  Q_OBJECT

 public:
  // Every reference must outlive the screen.
  struct Inputs {
    WatchlistController& watchlist;
    CatalogController& catalog;
    L10nProvider& l10n;
    ContentFilters filters;
    std::shared_ptr<AppStorage> storage;
    ParentalGate& gate;
    AppRouter& router;
    PlaybackController* playback = nullptr;  // the mini player's room; may be null
  };

  explicit WatchlistScreen(Inputs inputs, QWidget* parent = nullptr);
  ~WatchlistScreen() override;

  const SavedItems& items() const { return items_; }
  // The empty view while nothing resolves (also before a catalogue is there), else null.
  EmptyView* emptyView() const { return emptyView_; }
  CatalogView* liveList() const { return liveList_; }
  CatalogView* movieRail() const { return movieRail_; }
  CatalogView* seriesRail() const { return seriesRail_; }
  QWidget* header() const { return header_; }
  // The titles of the sections shown, top to bottom.
  QStringList sectionTitles() const;

  QCoro::Task<void> openItem(MediaItem item);
  void rebuildNow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuildHeader();
  void placeHeader(QVBoxLayout* slot);
  QString t(const char* key) const;

  Inputs in_;
  VisibleCatalog* visible_ = nullptr;
  SavedItems items_;
  bool rebuildQueued_ = false;
  QVBoxLayout* headerSlot_ = nullptr;
  QVBoxLayout* listHeaderSlot_ = nullptr;  // the header's place over the sections
  QPointer<QWidget> header_;  // a CatalogPageHeader
  QString headerTitle_;  // the language the header was made in
  QStackedWidget* body_ = nullptr;
  QWidget* emptyHolder_ = nullptr;
  EmptyView* emptyView_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* liveTitle_ = nullptr;
  QWidget* movieTitle_ = nullptr;
  QWidget* seriesTitle_ = nullptr;
  CatalogView* liveList_ = nullptr;
  CatalogView* movieRail_ = nullptr;
  CatalogView* seriesRail_ = nullptr;
};

}  // namespace orvane
