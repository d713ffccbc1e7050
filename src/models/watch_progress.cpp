/*
 * Converts a viewing-history entry to and from a JSON object, and derives from it the watched
 * share and the stream id to resume with. fromJson fills each field through the shared reading
 * helpers, falling back to 0 for a missing position or duration and to the epoch for an unreadable
 * timestamp. toJson writes the same keys back but leaves the two profile keys out when empty, so a
 * round trip drops empty ones.
 */
#include "models/watch_progress.h"

#include <QHashFunctions>

#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace json = boost::json;

namespace {

DateTime readUpdatedAt(const json::object& json) {
  const json::value* v = jsonMember(json, "updatedAt");
  const QString text = v && !v->is_null() ? jsonTextForm(*v) : QString();
  if (auto date = DateTime::tryParse(QStringView(text))) return *date;
  // A missing, null or unreadable value gives the epoch instead of failing the whole entry.
  return DateTime::fromMillisecondsSinceEpoch(0, false);
}

}  // namespace

WatchProgress WatchProgress::fromJson(const json::object& json) {
  WatchProgress p;
  p.id = readText(json, "id");
  p.type = contentTypeFromJson(jsonMember(json, "type"));
  p.title = readText(json, "title");
  p.positionMs = readOptionalTruncated(json, "positionMs").value_or(0);
  p.durationMs = readOptionalTruncated(json, "durationMs").value_or(0);
  p.updatedAt = readUpdatedAt(json);
  p.imageUrl = readOptionalText(json, "imageUrl");
  p.streamUrl = readOptionalText(json, "streamUrl");
  p.streamId = readOptionalText(json, "streamId");
  p.containerExtension = readOptionalText(json, "containerExtension");
  p.seasonNumber = readOptionalTruncated(json, "seasonNumber");
  p.episodeNumber = readOptionalTruncated(json, "episodeNumber");
  p.categoryId = readOptionalText(json, "categoryId");
  p.playlistId = readOptionalText(json, "playlistId");
  // An empty playlistId counts as none, so the entry reads as one stored without a profile.
  if (p.playlistId && p.playlistId->isEmpty()) p.playlistId.reset();
  p.addressKey = readOptionalText(json, "addressKey");
  return p;
}

json::object WatchProgress::toJson() const {
  json::object o;
  o.reserve(14);
  o.emplace("id", toJsonString(id));
  o.emplace("type", contentTypeName(type));
  o.emplace("title", toJsonString(title));
  o.emplace("positionMs", positionMs);
  o.emplace("durationMs", durationMs);
  o.emplace("updatedAt", toJsonValue(std::optional<DateTime>(updatedAt)));
  o.emplace("imageUrl", toJsonValue(imageUrl));
  o.emplace("streamUrl", toJsonValue(streamUrl));
  o.emplace("streamId", toJsonValue(streamId));
  o.emplace("containerExtension", toJsonValue(containerExtension));
  o.emplace("seasonNumber", toJsonValue(seasonNumber));
  o.emplace("episodeNumber", toJsonValue(episodeNumber));
  o.emplace("categoryId", toJsonValue(categoryId));
  if (playlistId && !playlistId->isEmpty()) o.emplace("playlistId", toJsonString(*playlistId));
  if (addressKey && !addressKey->isEmpty()) o.emplace("addressKey", toJsonString(*addressKey));
  return o;
}

double WatchProgress::fraction() const {
  // A zero or negative duration gives 0 instead of dividing by it; e.g. 46000 of 50000 ms gives
  // 0.92, which counts as finished.
  if (durationMs <= 0) return 0;
  return safeClamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

QString WatchProgress::resolvedStreamId() const {
  if (streamId && !streamId->isEmpty()) return *streamId;
  // E.g. id "ep_123" without a streamId gives "123"; an id without the prefix is returned whole.
  return id.startsWith(QLatin1String("ep_")) ? id.mid(3) : id;
}

size_t qHash(const WatchProgress& p, size_t seed) noexcept {
  // The same four fields as operator==, so equal entries hash alike.
  return qHashMulti(seed, p.id, p.type, p.positionMs, p.updatedAt);
}

}  // namespace orvane
