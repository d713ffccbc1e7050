#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>

#include "features/search/search_page.h"
#include "models/media_item.h"
#include "state/content_filters.h"

class QStackedWidget;

namespace orvane {

class AdaptiveTextField;
class AppRouter;
class AppStorage;
class CatalogController;
class CatalogView;
class Clock;
class EmptyView;
class L10nProvider;
class LoadingView;
class PlaybackController;
class TextController;
class VisibleCatalog;
struct ParentalGate;

// The page at "/search": the active catalogue's channels, movies and series searched together as
// the user types. A channel plays without a zap list of its own (the player zaps through its
// channels); movies and series open their details.
class SearchScreen : public QWidget {
  Q_OBJECT

 public:
  // Every reference must outlive the screen; `playback` may be null (nothing marked playing).
  struct Inputs {
    CatalogController& catalog;
    L10nProvider& l10n;
    ContentFilters filters;
    std::shared_ptr<AppStorage> storage;
    ParentalGate& gate;
    AppRouter& router;
    Clock& clock;
    PlaybackController* playback = nullptr;
  };

  explicit SearchScreen(Inputs inputs, QWidget* parent = nullptr);
  ~SearchScreen() override;

  // What the page shows now, for tests and the focus rules.
  const SearchResults& results() const { return results_; }
  const SearchQuery& query() const { return *query_; }
  const SearchIndexCache& indexCache() const { return cache_; }
  AdaptiveTextField* field() const { return field_; }
  CatalogView* liveList() const { return liveList_; }
  CatalogView* movieRail() const { return movieRail_; }
  CatalogView* seriesRail() const { return seriesRail_; }
  EmptyView* noResultsView() const { return noResults_; }
  bool showsNoResults() const;
  // Whether the page waits for the catalogue's index (a first search of a large catalogue).
  bool showsPreparing() const;

  void clearSearch();
  QCoro::Task<void> openItem(MediaItem item);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void prepareIndex();
  void rebuild();
  void repaintRows();
  // The texts made into widgets, in the language now chosen.
  QWidget* makeHeader();
  EmptyView* makeNoResults();
  void retranslate();
  QString t(const char* key) const;

  Inputs in_;
  SearchQuery* query_ = nullptr;
  SearchIndexCache cache_;
  SearchResults results_;
  VisibleCatalog* visible_ = nullptr;
  TextController* text_ = nullptr;

  QWidget* header_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* blank_ = nullptr;
  QWidget* content_ = nullptr;
  EmptyView* noResults_ = nullptr;
  LoadingView* preparing_ = nullptr;
  QWidget* liveTitle_ = nullptr;
  QWidget* movieTitle_ = nullptr;
  QWidget* seriesTitle_ = nullptr;
  CatalogView* liveList_ = nullptr;
  CatalogView* movieRail_ = nullptr;
  CatalogView* seriesRail_ = nullptr;
};

}  // namespace orvane
