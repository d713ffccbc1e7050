/*
 * Reads and writes a favourite or watchlist entry as a JSON object, and makes copies filed in
 * another folder. fromJson fills the first five members through the constructor and sets the three
 * descriptive texts afterwards. toJson leaves out optional members that are absent or empty, so an
 * empty text written and read back comes back absent.
 */
#include "models/favorite_entry.h"

#include <QHashFunctions>

#include "core/errors/parse_exception.h"
#include "core/utils/json_rules.h"

namespace orvane {

FavoriteEntry FavoriteEntry::fromJson(const boost::json::object& json) {
  FavoriteEntry entry{readText(json, "id"), contentTypeFromJson(jsonMember(json, "type")),
                      readDate(json, "addedAt"), readOptionalText(json, "folder"),
                      readOptionalText(json, "playlistId")};
  entry.name = readOptionalText(json, "name");
  entry.streamUrl = readOptionalText(json, "streamUrl");
  entry.addressKey = readOptionalText(json, "addressKey");
  return entry;
}

boost::json::object FavoriteEntry::toJson() const {
  boost::json::object o;
  o.reserve(7);
  o.emplace("id", toJsonString(id));
  o.emplace("type", contentTypeName(type));
  o.emplace("addedAt", toJsonValue(std::optional<DateTime>(addedAt)));
  if (folder && !folder->isEmpty()) o.emplace("folder", toJsonString(*folder));
  if (playlistId && !playlistId->isEmpty()) o.emplace("playlistId", toJsonString(*playlistId));
  if (name && !name->isEmpty()) o.emplace("name", toJsonString(*name));
  if (streamUrl && !streamUrl->isEmpty()) o.emplace("streamUrl", toJsonString(*streamUrl));
  if (addressKey && !addressKey->isEmpty()) o.emplace("addressKey", toJsonString(*addressKey));
  return o;
}

// clearFolder wins over newFolder. A present newFolder is taken even when it is empty. With
// neither, the copy keeps the current folder.
FavoriteEntry FavoriteEntry::copyWith(std::optional<QString> newFolder, bool clearFolder) const {
  FavoriteEntry copy = *this;
  if (clearFolder)
    copy.folder.reset();
  else if (newFolder)
    copy.folder = std::move(newFolder);
  return copy;
}

// Hashes the fields operator== compares. has_value keeps an absent folder apart from an empty one,
// which value_or alone would hash alike.
size_t qHash(const FavoriteEntry& e, size_t seed) noexcept {
  return qHashMulti(seed, e.id, e.type, e.folder.value_or(QString()), e.folder.has_value());
}

}  // namespace orvane
