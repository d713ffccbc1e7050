#include "state/visible_catalog.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

namespace {

// Items per task of the keying: big enough that a task outweighs its scheduling.
constexpr qsizetype kKeyChunk = 2048;

int slotOf(ContentType kind) { return static_cast<int>(kind); }

bool sameList(const QList<MediaItem>& a, const QList<MediaItem>& b) {
  return a.size() == b.size() && a.constData() == b.constData();
}

}  // namespace

std::vector<DeadItemKey> deadItemKeysOf(const QList<MediaItem>& items) {
  std::vector<DeadItemKey> keys(static_cast<std::size_t>(items.size()));
  QList<qsizetype> starts;
  for (qsizetype start = 0; start < items.size(); start += kKeyChunk) starts.append(start);
  // Plain reads of a shared list and writes to separate slots: nothing is shared but the input.
  QtConcurrent::blockingMap(starts, [&items, &keys](qsizetype start) {
    const qsizetype end = std::min(items.size(), start + kKeyChunk);
    for (qsizetype i = start; i < end; ++i) keys[std::size_t(i)] = deadItemKey(items[i]);
  });
  return keys;
}

VisibleCatalog::VisibleCatalog(CatalogController& catalog, DeadStreamsController& deadStreams,
                               BoolSettingController& hideDeadStreams,
                               std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent),
      catalog_(catalog),
      deadStreams_(deadStreams),
      hideDeadStreams_(hideDeadStreams),
      storage_(std::move(storage)) {
  // The old catalogue's lists are let go at once; the new one is keyed when first asked for.
  connect(&catalog_, &CatalogController::catalogChanged, this, [this] {
    ++revision_;
    for (Memo& memo : memos_) memo = Memo{};
  });
  connect(&deadStreams_, &DeadStreamsController::deadKeysChanged, this, [this] {
    ++marks_;
    ++revision_;
    Q_EMIT visibilityChanged();
  });
  connect(&hideDeadStreams_, &SettingNotifier::valueChanged, this, [this] {
    ++revision_;
    Q_EMIT visibilityChanged();
  });
}

VisibleCatalog::~VisibleCatalog() = default;

VisibleCatalog::Stamp VisibleCatalog::stampNow() const {
  return {marks_, hideDeadStreams_.state(),
          storage_->profiles().activePlaylistId().value_or(QString())};
}

quint64 VisibleCatalog::revision() const {
  // A switch of profile changes which marks count even before its catalogue arrives.
  const QString playlistId = storage_->profiles().activePlaylistId().value_or(QString());
  if (playlistId != lastPlaylistId_) {
    lastPlaylistId_ = playlistId;
    ++revision_;
  }
  return revision_;
}

const DeadItemKeySet& VisibleCatalog::marksFor(const Stamp& stamp) const {
  if (!markSet_ || markSet_->first != stamp)
    markSet_.emplace(stamp, DeadItemKeySet(deadStreams_.state(), stamp.playlistId));
  return markSet_->second;
}

const QList<MediaItem>* VisibleCatalog::catalogList(ContentType kind) const {
  const CatalogSnapshot* catalog = catalog_.state().valueOrNull();
  if (!catalog) return nullptr;
  switch (kind) {
    case ContentType::live:
      return &catalog->liveStreams;
    case ContentType::vod:
      return &catalog->vodStreams;
    case ContentType::series:
      return &catalog->seriesList;
  }
  return nullptr;
}

QList<MediaItem> VisibleCatalog::items(ContentType kind) const {
  const QList<MediaItem>* list = catalogList(kind);
  if (!list) return {};
  Memo& memo = memos_[slotOf(kind)];
  if (!sameList(memo.source, *list)) memo = Memo{*list, {}, {}, std::nullopt};
  const Stamp stamp = stampNow();
  if (memo.stamp == stamp) return memo.visible;
  memo.stamp = stamp;
  memo.visible = memo.source;
  if (!stamp.hide || deadStreams_.state().isEmpty() || memo.source.isEmpty()) return memo.visible;
  const DeadItemKeySet& marks = marksFor(stamp);
  if (marks.isEmpty()) return memo.visible;
  if (memo.keys.size() != std::size_t(memo.source.size())) memo.keys = deadItemKeysOf(memo.source);
  // Read through a const reference: a non-const [] would copy the catalogue's shared list.
  const QList<MediaItem>& source = memo.source;
  QList<MediaItem> shown;
  shown.reserve(source.size());
  for (qsizetype i = 0; i < source.size(); ++i)
    if (!marks.contains(memo.keys[std::size_t(i)])) shown.append(source[i]);
  // Nothing hidden: keep sharing the catalogue's own list.
  if (shown.size() != source.size()) memo.visible = std::move(shown);
  return memo.visible;
}

QList<MediaItem> VisibleCatalog::filter(const QList<MediaItem>& list) const {
  for (ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
    const QList<MediaItem>* own = catalogList(kind);
    if (own && !own->isEmpty() && sameList(*own, list)) return items(kind);
  }
  const Stamp stamp = stampNow();
  if (!stamp.hide || deadStreams_.state().isEmpty() || list.isEmpty()) return list;
  const DeadItemKeySet& marks = marksFor(stamp);
  if (marks.isEmpty()) return list;
  QList<MediaItem> shown;
  shown.reserve(list.size());
  for (const MediaItem& item : list)
    if (!marks.contains(deadItemKey(item))) shown.append(item);
  return shown.size() == list.size() ? list : shown;
}

bool VisibleCatalog::hides(const MediaItem& item) const {
  const Stamp stamp = stampNow();
  if (!stamp.hide || deadStreams_.state().isEmpty()) return false;
  const DeadItemKeySet& marks = marksFor(stamp);
  return !marks.isEmpty() && marks.contains(deadItemKey(item));
}

}  // namespace orvane
