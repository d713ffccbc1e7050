#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/vod/poster_browse_model.h"
#include "features/vod/vod_screen_deps.h"

class QStackedLayout;
class QVBoxLayout;

namespace orvane {

class CatalogView;
class EmptyView;
class PosterTvBrowse;

// The movies page ("/movies") and the series page ("/series"): one design with two
// configurations. The groups rail beside a four-column grid of posters, or the loading, error
// and empty states of the catalogue.
class PosterBrowseScreen : public QWidget {
  Q_OBJECT

 public:
  // How one page looks: sizes of its posters and grid and the keys of its texts.
  struct Look {
    double posterHeight;
    bool framed;
    double rowGap;
    const char* title;
    const char* countWord;
    const char* headline;
    const char* footerHint;
    const char* footerTag;
    const char* railUpdating;
    const char* loadingTitle;
    const char* emptyCatalogue;
    bool movieIcon;
    static Look of(ContentType kind);
    double tileHeight() const { return posterHeight + (framed ? 12 : 0) + 54; }
  };

  PosterBrowseScreen(PosterPageKind page, VodScreenDeps deps, QWidget* parent = nullptr);
  ~PosterBrowseScreen() override;

  PosterBrowseModel* model() const { return model_; }
  CatalogView* grid() const { return grid_; }
  // The data view's rail and grid; null while another state shows.
  PosterTvBrowse* browse() const { return browse_; }
  QWidget* content() const { return content_; }

 private:
  enum class Shown { none, loading, error, empty, data };

  void scheduleRefresh();
  void refresh();
  // The history or the playing title changed: the focus and the marks follow, nothing else.
  void scheduleWatchRefresh();
  std::optional<MediaItem> playingItem() const;
  void render();
  void renderData();
  void setContent(QWidget* widget, Shown shown);
  void rebuildBrowse();
  void scrollToRow(int row);
  QString t(const char* key) const;

  PosterPageKind page_;
  Look look_;
  VodScreenDeps d_;
  PosterBrowseModel* model_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  Shown shown_ = Shown::none;
  QString contentKey_;
  PosterTvBrowse* browse_ = nullptr;
  QWidget* gridHost_ = nullptr;
  QStackedLayout* gridStack_ = nullptr;
  CatalogView* grid_ = nullptr;
  EmptyView* noResults_ = nullptr;
  QString railKey_;
  bool refreshQueued_ = false;
  bool watchQueued_ = false;
  std::optional<QString> playingId_;
  bool firstFocusGiven_ = false;
};

}  // namespace orvane
