#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "catalog/browse_index_key.h"
#include "catalog/poster_browse_index.h"
#include "models/catalog_snapshot.h"
#include "models/media_item.h"
#include "models/media_matching.h"
#include "models/watch_progress.h"

namespace orvane {

class AppStorage;

// Which of the two poster pages: the kind of titles and the browse keys its choices are kept
// under (movies keep the adult group's pack too).
struct PosterPageKind {
  ContentType kind = ContentType::vod;
  QString groupKey;
  std::optional<QString> packKey;

  static PosterPageKind movies();
  static PosterPageKind series();
  bool hasPacks() const { return packKey.has_value(); }
};

// What the page reads of the app's state, as plain values; the screen gathers them from the
// providers and hands them over on every change.
struct PosterBrowseInputs {
  CatalogSnapshot catalog;
  QList<MediaItem> visibleTitles;  // the kind's titles without the hidden dead streams
  bool hideDeadStreams = false;
  qsizetype deadStreamKeys = 0;
  bool hideAdult = false;
  bool lockAdult = false;
  QStringList lockedCategoryIds;
  bool parentalUnlocked = false;
  QList<WatchProgress> history;  // newest first
  std::optional<MediaItem> playing;  // the playback session's item
};

// The decisions of the movie and series pages, free of widgets: which index is shown (built
// inline for small catalogues, in the background for large ones, guarded against stale
// results), the groups and packs with the stored choices, the titles shown, the title to focus
// and the one automatic switch to its group. Deferred steps run after the current event (the
// frame that shows the page) and only while the model lives.
class PosterBrowseModel : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kAdultGroup = "Yetişkin";

  struct View {
    bool skeleton = false;
    bool adultHide = false;
    bool adultLock = false;
    QSet<QString> adultCategoryIds;  // of the page's kind
    QStringList groups;
    std::optional<QString> group;
    QStringList packs;
    std::optional<QString> pack;
    QList<MediaItem> shown;
    std::optional<MediaItem> focus;       // the playing title, else the last watched one
    std::optional<QString> playingId;     // the catalogue id of the playing title
  };

  PosterBrowseModel(PosterPageKind page, std::shared_ptr<AppStorage> storage,
                    QObject* parent = nullptr);

  const PosterPageKind& page() const { return page_; }
  // Works the view out again from the inputs; a changed catalogue key takes the remembered index
  // or starts a build.
  void update(PosterBrowseInputs inputs);
  // Only the history or the playing title changed: the focus title is worked out again (and its
  // group switched to once), the shown titles stay; marksChanged follows.
  void updateWatching(QList<WatchProgress> history, std::optional<MediaItem> playing);
  const View& view() const { return view_; }
  bool hasIndex() const { return index_.has_value(); }
  bool indexBuilding() const { return indexBuilding_; }
  int indexGeneration() const { return indexGeneration_; }
  const std::optional<QString>& storedGroup() const { return group_; }
  const std::optional<QString>& storedPack() const { return pack_; }

  // A group chosen in the rail (none: all groups).
  void chooseGroup(std::optional<QString> group);
  // A pack of the adult group chosen in the rail.
  void choosePack(std::optional<QString> pack);

  // Whether a title carries the lock mark now.
  bool isLocked(const MediaItem& item) const;

  // The key of the catalogue an index belongs to.
  static BrowseIndexKey keyOf(const PosterBrowseInputs& inputs, ContentType kind);

 Q_SIGNALS:
  // The view changed; whoever shows it redraws.
  void viewChanged();
  // Only what the posters mark changed (progress, the playing badge, the highlight).
  void marksChanged();
  // Once per focus title after the page shows it: the row of the shown titles to scroll to.
  void scrollRequested(int row);

 private:
  void recompute();
  void focusNow(View& view);
  void ensureIndex();
  void startBackgroundBuild();
  void ensureFocusGroup();
  // The row of a title among the shown ones, or -1; the last answer is kept for the same list.
  int shownRowOf(const QString& id) const;
  void scrollToFocus();
  void persist();
  const QList<Category>& categoriesOf(const CatalogSnapshot& catalog) const;

  PosterPageKind page_;
  std::shared_ptr<AppStorage> storage_;
  PosterBrowseInputs in_;
  View view_;
  std::optional<QString> group_;
  std::optional<QString> pack_;
  std::optional<PosterBrowseIndex> index_;
  std::optional<BrowseIndexKey> indexKey_;
  int indexGeneration_ = 0;
  bool indexBuilding_ = false;
  std::optional<QString> focusGroupFor_;
  std::optional<QString> scrolledTo_;
  struct RowMemo {
    QString id;
    QList<MediaItem> list;
    int row = -1;
  };
  mutable RowMemo rowMemo_;
  PosterLookup lookup_;  // of in_.visibleTitles
  std::optional<std::pair<std::optional<QString>, std::optional<MediaItem>>> playingMatch_;
};

}  // namespace orvane
