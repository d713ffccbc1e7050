#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "models/media_item.h"

namespace orvane {

class AppStorage;
class BoolSettingController;
class DeadStreamsController;

// The lists the player zaps through, without the streams marked dead while those are hidden.
// A list is filtered once per list, dead-key change, hiding flag and profile, and the result
// kept: asking again for the same list (or for the result itself) costs nothing. Each address's
// dead-stream key is remembered (as its hash; a key is computed again only for an item whose
// hash is among the dead ones), so a catalogue's addresses are hashed once while the profile
// stays. One per full-screen player; UI thread only.
class ZapList : public QObject {
  Q_OBJECT
 public:
  ZapList(DeadStreamsController& deadStreams, const BoolSettingController& hideDeadStreams,
          AppStorage& storage, QObject* parent = nullptr);

  // `items` without the hidden dead streams; `items` itself when nothing is hidden.
  QList<MediaItem> visible(const QList<MediaItem>& items);

  // Where `id` stands in `list` (the last result is looked up by a table), else none.
  std::optional<int> indexOf(const QList<MediaItem>& list, const QString& id);
  // Builds the last result's table now, so that the first zap key does not.
  void index();

 private:
  struct Filter {
    int deadRevision = -1;
    bool hide = false;
    std::optional<QString> playlistId;
    bool operator==(const Filter&) const = default;
  };
  Filter current() const;
  static bool sameList(const QList<MediaItem>& a, const QList<MediaItem>& b);
  size_t keyHashOf(const QString& playlistId, const MediaItem& item);

  DeadStreamsController& deadStreams_;
  const BoolSettingController& hideDeadStreams_;
  AppStorage& storage_;
  int deadRevision_ = 0;

  Filter filter_;
  QList<MediaItem> source_;
  QList<MediaItem> result_;
  QHash<QString, qsizetype> resultIndex_;
  bool indexed_ = false;
  // Address (or, without one, id) -> hash of its dead-stream key, for the memo's playlist.
  std::optional<QString> memoPlaylist_;
  QHash<QString, size_t> keyHashes_;
};

}  // namespace orvane
