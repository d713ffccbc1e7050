#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/utils/guarded_task.h"
#include "features/vod/title_details.h"
#include "features/vod/vod_screen_deps.h"
#include "models/media_item.h"
#include "models/series_info.h"
#include "state/async_value.h"

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class CatalogView;
class ContentPlayBar;
class FocusableTile;

// The series details page ("/series/:id"): seasons and episodes, opened on the season being
// watched with the episode to continue (or the one playing) highlighted and scrolled into view;
// episodes play with the whole series as the queue.
class SeriesDetailScreen : public QWidget {
  Q_OBJECT

 public:
  // Where the highlighted row stands after the scroll, as a share of the visible height.
  static constexpr double kHighlightAlignment = 0.28;

  SeriesDetailScreen(MediaItem item, VodScreenDeps deps, QWidget* parent = nullptr);

  bool loading() const { return loading_; }
  const std::optional<AsyncError>& error() const { return error_; }
  const std::optional<SeriesInfo>& info() const { return info_; }
  int season() const { return season_; }
  void chooseSeason(int season);
  // The values the page shows now; none before the series loaded.
  std::optional<SeriesDetailValues> values() const;
  ContentPlayBar* playBar() const { return playBar_; }
  QList<FocusableTile*> episodeRows() const { return rows_; }
  QList<FocusableTile*> seasonChips() const { return chips_; }
  FocusableTile* highlightedRow() const { return highlightRow_; }
  QScrollArea* scrollArea() const { return scroll_; }

  // Loads the series; the error view's retry too.
  QCoro::Task<void> load();

 private:
  void scheduleRender();
  void render();
  void syncSeasonToHighlight(std::optional<int> season, const QString& episodeId);
  void ensureEpisodeVisible(const QString& episodeId);
  AdultRules adultRules() const;
  std::optional<MediaItem> playingItem() const;

  MediaItem item_;
  VodScreenDeps d_;
  std::optional<SeriesInfo> info_;
  std::optional<AsyncError> error_;
  int season_ = 1;
  bool loading_ = true;
  std::optional<QString> syncedHighlight_;
  std::optional<QString> scrolledEpisode_;
  QVBoxLayout* layout_ = nullptr;
  QWidget* page_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  ContentPlayBar* playBar_ = nullptr;
  QList<FocusableTile*> rows_;
  QList<FocusableTile*> chips_;
  FocusableTile* highlightRow_ = nullptr;
  bool renderQueued_ = false;
  int keptScroll_ = 0;
};

}  // namespace orvane
