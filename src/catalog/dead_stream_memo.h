#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "catalog/dead_streams.h"
#include "models/content_type.h"
#include "models/media_item.h"

namespace orvane {

// A catalogue's three lists as they are shown with one profile's dead streams hidden, worked out
// in one go and then only read. build() is a pure function meant for a worker thread: it keys
// every item (in parallel, and only when a mark could hide something), drops the dead ones and
// files each shown list's ids, so that finding a channel's place is a lookup. A memo never
// changes once built, so any thread may read it. The next build of the same catalogue takes the
// previous memo and hashes no address again.
//
//   auto memo = DeadStreamMemo::build({lists, marks, playlistId, previous});  // on a worker
//   const QList<MediaItem>& live = memo->visible(ContentType::live);          // shared, no copy
class DeadStreamMemo {
 public:
  // Indexed by ContentType: live channels, movies, series.
  using Lists = std::array<QList<MediaItem>, 3>;

  struct Inputs {
    Lists lists;          // the catalogue's lists; empty without a catalogue
    QSet<QString> marks;  // every stored key (deadStreamKey); empty when nothing is to be hidden
    QString playlistId;   // the profile whose marks count
    // An earlier memo: its keys are reused when it was made of the same lists, its id tables when
    // a shown list is the same.
    std::shared_ptr<const DeadStreamMemo> previous;
  };

  static std::shared_ptr<const DeadStreamMemo> build(Inputs inputs);
  // This memo's marks without any catalogue: what isDead needs, nothing a catalogue holds.
  std::shared_ptr<const DeadStreamMemo> withoutLists() const;

  DeadStreamMemo();
  ~DeadStreamMemo();

  const QList<MediaItem>& source(ContentType kind) const;
  // The list of a kind without its dead streams; the source list itself (shared) when none is.
  const QList<MediaItem>& visible(ContentType kind) const;
  // Whether a mark of the profile could hide anything at all.
  bool hidesAny() const;
  // Whether the item's key is among the profile's marks; the item need not be in the catalogue.
  bool isDead(const MediaItem& item) const;
  // Any list without its dead streams: a shown list is answered as it is, another list is keyed
  // item by item; the list itself when none is dead.
  QList<MediaItem> withoutDead(const QList<MediaItem>& list) const;
  // The first place of `id` in visible(kind).
  std::optional<qsizetype> indexOf(ContentType kind, const QString& id) const;

 private:
  // An id's hash and its place in a shown list, sorted by hash and then place.
  struct IdSlot {
    std::size_t hash = 0;
    qsizetype at = 0;
  };
  using IdTable = std::vector<IdSlot>;

  Lists source_;
  Lists visible_;
  // One key per source item, each list keyed only once a mark could hide something in it.
  std::shared_ptr<const std::array<std::vector<DeadItemKey>, 3>> keys_;
  std::shared_ptr<const DeadItemKeySet> marks_;
  std::array<std::shared_ptr<const IdTable>, 3> ids_;
};

}  // namespace orvane
