#pragma once

#include <QWidget>

#include <optional>

#include "core/utils/guarded_task.h"
#include "features/vod/title_details.h"
#include "features/vod/vod_screen_deps.h"
#include "models/media_item.h"
#include "state/async_value.h"

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class ContentPlayBar;
class ContentRatingRow;
class CatalogView;

// The movie details page ("/movies/:id"): artwork, meta line, rating with the watchlist
// bookmark, plot, director and cast, similar movies, and the play bar that starts the movie or
// continues it, with the neighbouring movies as the play queue.
class VodDetailScreen : public QWidget {
  Q_OBJECT

 public:
  VodDetailScreen(MediaItem item, VodScreenDeps deps, QWidget* parent = nullptr);

  const MediaItem& movie() const { return movie_; }
  bool loading() const { return loading_; }
  const std::optional<AsyncError>& error() const { return error_; }
  // The values the page shows now.
  VodDetailValues values() const;
  ContentPlayBar* playBar() const { return playBar_; }
  ContentRatingRow* ratingRow() const { return rating_; }
  CatalogView* similarRow() const { return similar_; }

  // Loads the details; the error view's retry too.
  QCoro::Task<void> load();

 private:
  void scheduleRender();
  void render();
  void rebuild();
  QString pageKey(const VodDetailValues& v) const;
  AdultRules adultRules() const;

  MediaItem item_;
  MediaItem movie_;
  VodScreenDeps d_;
  bool loading_ = true;
  std::optional<AsyncError> error_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* page_ = nullptr;
  ContentPlayBar* playBar_ = nullptr;
  ContentRatingRow* rating_ = nullptr;
  CatalogView* similar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int keptScroll_ = 0;
  QString pageKey_;
  AdultRules rules_;
  bool renderQueued_ = false;
  bool focusedOnce_ = false;
};

}  // namespace orvane
