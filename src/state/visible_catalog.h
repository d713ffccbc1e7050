#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "catalog/dead_streams.h"
#include "models/content_type.h"
#include "models/media_item.h"

namespace orvane {

class AppStorage;
class BoolSettingController;
class CatalogController;
class DeadStreamsController;

// The active catalogue as the browse pages and the player list it: each of its three lists
// without the streams marked dead for the active profile while hiding them is on. Every item's
// dead-stream key is worked out once per catalogue (on the worker pool, and only once a mark
// could hide something), and each filtered list once per catalogue, set of marks, flag and
// profile, so an event that changes none of these (a history save, a guide title) costs a
// lookup. One instance, made by StateScope; UI thread only.
//
//   const QList<MediaItem> channels = visible.items(ContentType::live);  // shared, no copy
//   if (visible.revision() != myRevision) ...                           // rebuild what uses it
class VisibleCatalog : public QObject {
  Q_OBJECT
 public:
  // Every argument must outlive it.
  VisibleCatalog(CatalogController& catalog, DeadStreamsController& deadStreams,
                 BoolSettingController& hideDeadStreams, std::shared_ptr<AppStorage> storage,
                 QObject* parent = nullptr);
  ~VisibleCatalog() override;

  // The catalogue's list of a kind (live channels, movies, series) without the hidden dead
  // streams; the catalogue's own list when nothing is hidden; empty without a catalogue.
  QList<MediaItem> items(ContentType kind) const;
  // Any list (a zap list, search hits) without its hidden dead streams. The catalogue's own lists
  // are answered from the memo; other lists are keyed item by item.
  QList<MediaItem> filter(const QList<MediaItem>& list) const;
  // Whether one item is hidden as a dead stream now.
  bool hides(const MediaItem& item) const;
  // Grows whenever what items() gives may have changed: another catalogue, marks, flag or
  // profile. Equal revisions give equal lists.
  quint64 revision() const;

 Q_SIGNALS:
  // The marks or the hiding flag changed (a new catalogue is announced by the catalogue itself).
  void visibilityChanged();

 private:
  struct Stamp {
    quint64 marks = 0;
    bool hide = false;
    QString playlistId;
    bool operator==(const Stamp&) const = default;
  };
  struct Memo {
    QList<MediaItem> source;        // the catalogue's list the rest was made from
    std::vector<DeadItemKey> keys;  // one per item of source, once needed
    QList<MediaItem> visible;
    std::optional<Stamp> stamp;
  };

  Stamp stampNow() const;
  const DeadItemKeySet& marksFor(const Stamp& stamp) const;
  const QList<MediaItem>* catalogList(ContentType kind) const;

  CatalogController& catalog_;
  DeadStreamsController& deadStreams_;
  BoolSettingController& hideDeadStreams_;
  std::shared_ptr<AppStorage> storage_;
  quint64 marks_ = 0;
  mutable quint64 revision_ = 0;
  mutable QString lastPlaylistId_;
  mutable std::array<Memo, 3> memos_;
  mutable std::optional<std::pair<Stamp, DeadItemKeySet>> markSet_;
};

// The dead-stream key of every item, worked out on the worker pool.
std::vector<DeadItemKey> deadItemKeysOf(const QList<MediaItem>& items);

}  // namespace orvane
