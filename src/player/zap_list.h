#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "models/media_item.h"

namespace orvane {

class VisibleCatalog;

// The lists the player zaps through, without the streams hidden as dead: the app's one memo
// (VisibleCatalog) answers for the catalogue's lists, and a list of the player's own is filtered
// through it once per list and memo revision and the result kept, so asking again for the same
// list (or for the result itself) costs nothing. Places in a catalogue list are found through
// the memo's id tables; a list of the player's own gets its table here. One per full-screen
// player; UI thread only.
class ZapList : public QObject {
  Q_OBJECT
 public:
  explicit ZapList(const VisibleCatalog& visible, QObject* parent = nullptr);

  // `items` without the hidden dead streams; `items` itself when nothing is hidden.
  QList<MediaItem> visible(const QList<MediaItem>& items);

  // Where `id` stands in `list` (the last result is looked up by a table), else none.
  std::optional<int> indexOf(const QList<MediaItem>& list, const QString& id);
  // Builds the last result's table now, so that the first zap key does not; a catalogue list
  // has the memo's.
  void index();

 private:
  static bool sameList(const QList<MediaItem>& a, const QList<MediaItem>& b);

  const VisibleCatalog& visible_;
  quint64 revision_ = 0;
  QList<MediaItem> source_;
  QList<MediaItem> result_;
  QHash<QString, qsizetype> resultIndex_;
  bool indexed_ = false;
};

}  // namespace orvane
