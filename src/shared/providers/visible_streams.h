#pragma once

#include <QList>

#include "core/catalog/dead_streams.h"
#include "shared/models/media_item.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/setting_providers.h"

namespace orvane {

// The items to show: without the ones marked dead for the active profile while hiding dead
// streams is on. `ref` (a WatchHandle or a ProviderRef) is rebuilt when the flag or the marks
// change.
template <typename Ref>
QList<MediaItem> watchVisibleStreams(Ref& ref, const QList<MediaItem>& items) {
  const bool hide = ref.watch(hideDeadStreamsProvider);
  const QSet<QString>& deadKeys = ref.watch(deadStreamKeysProvider);
  const std::shared_ptr<AppStorage>& storage = ref.watch(appStorageProvider);
  return maybeHideDead(items, deadKeys, hide,
                       storage->prefs().getString(QStringLiteral("active_playlist_id")));
}

}  // namespace orvane
