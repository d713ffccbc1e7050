#include "core/catalog/dead_streams.h"

#include "core/utils/text_rules.h"
#include "shared/models/content_type.h"

namespace orvane {

QString deadStreamKey(const QString& playlistId, const MediaItem& item) {
  const QString url = item.streamUrl ? trimText(*item.streamUrl) : QString();
  if (!url.isEmpty()) return playlistId + u"|u|" + url;
  const QString streamId = trimText(item.streamId.value_or(item.id));
  return playlistId + u"|i|" + QLatin1String(contentTypeName(item.type)) + u'|' + streamId;
}

}  // namespace orvane
