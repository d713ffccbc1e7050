#include "player/zap_list.h"

#include <QSet>

#include "catalog/dead_streams.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "state/dead_streams_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

ZapList::ZapList(DeadStreamsController& deadStreams, const BoolSettingController& hideDeadStreams,
                 AppStorage& storage, QObject* parent)
    : QObject(parent),
      deadStreams_(deadStreams),
      hideDeadStreams_(hideDeadStreams),
      storage_(storage) {
  connect(&deadStreams_, &DeadStreamsController::deadKeysChanged, this,
          [this] { ++deadRevision_; });
}

ZapList::Filter ZapList::current() const {
  return Filter{deadRevision_, hideDeadStreams_.state(), storage_.profiles().activePlaylistId()};
}

bool ZapList::sameList(const QList<MediaItem>& a, const QList<MediaItem>& b) {
  return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

size_t ZapList::keyHashOf(const QString& playlistId, const MediaItem& item) {
  const QString address = item.streamUrl.value_or(QString());
  const QString memoKey = address.isEmpty() ? QStringLiteral("#") + item.id : address;
  const auto found = keyHashes_.constFind(memoKey);
  if (found != keyHashes_.cend()) return *found;
  const size_t hash = qHash(deadStreamKey(playlistId, item));
  keyHashes_.insert(memoKey, hash);
  return hash;
}

QList<MediaItem> ZapList::visible(const QList<MediaItem>& items) {
  const Filter now = current();
  if (now == filter_ && (sameList(items, source_) || sameList(items, result_))) return result_;
  filter_ = now;
  source_ = items;
  indexed_ = false;
  const QSet<QString>& dead = deadStreams_.state();
  if (!now.hide || dead.isEmpty() || items.isEmpty()) {
    result_ = items;
    return result_;
  }
  const QString playlistId = now.playlistId.value_or(QString());
  if (memoPlaylist_ != now.playlistId) {
    keyHashes_.clear();
    memoPlaylist_ = now.playlistId;
  }
  QSet<size_t> deadHashes;
  deadHashes.reserve(dead.size());
  for (const QString& key : dead) deadHashes.insert(qHash(key));
  // Without an address key of this profile no item with an address is dead: none is hashed.
  const bool addressKeys = hasDeadUrlKey(dead, playlistId);
  QList<MediaItem> kept;
  kept.reserve(items.size());
  for (const MediaItem& item : items) {
    const bool hasAddress = !item.streamUrl.value_or(QString()).trimmed().isEmpty();
    bool hidden = false;
    if (!hasAddress || addressKeys) {
      // A hash among the dead ones is confirmed on the key itself.
      hidden = deadHashes.contains(keyHashOf(playlistId, item)) &&
               isDeadStream(dead, playlistId, addressKeys, item);
    }
    if (!hidden) kept.append(item);
  }
  result_ = kept.size() == items.size() ? items : kept;
  return result_;
}

void ZapList::index() {
  if (indexed_) return;
  resultIndex_.clear();
  resultIndex_.reserve(result_.size());
  for (qsizetype i = 0; i < result_.size(); ++i) resultIndex_.insert(result_.at(i).id, i);
  indexed_ = true;
}

std::optional<int> ZapList::indexOf(const QList<MediaItem>& list, const QString& id) {
  if (!sameList(list, result_)) {
    for (qsizetype i = 0; i < list.size(); ++i)
      if (list.at(i).id == id) return int(i);
    return std::nullopt;
  }
  index();
  const auto found = resultIndex_.constFind(id);
  if (found == resultIndex_.cend()) return std::nullopt;
  return int(*found);
}

}  // namespace orvane
