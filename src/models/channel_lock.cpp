/*
 * Reads and writes a ChannelLock as a JSON object; only id is required, while a missing profile,
 * name or addressKey reads as empty text and a missing type keeps live.
 */
#include "models/channel_lock.h"

#include <boost/json.hpp>

#include "core/utils/json_rules.h"

namespace orvane {

ChannelLock ChannelLock::fromJson(const boost::json::object& json) {
  ChannelLock lock;
  lock.id = readText(json, "id");
  lock.profile = readOptionalText(json, "profile").value_or(QString());
  if (json.contains("type")) lock.type = contentTypeFromJson(jsonMember(json, "type"));
  lock.name = readOptionalText(json, "name").value_or(QString());
  lock.addressKey = readOptionalText(json, "addressKey").value_or(QString());
  return lock;
}

boost::json::object ChannelLock::toJson() const {
  boost::json::object o;
  o.reserve(5);
  // Empty texts are left out, and fromJson reads their absence back as the same empty values.
  if (!profile.isEmpty()) o.emplace("profile", toJsonString(profile));
  o.emplace("type", contentTypeName(type));
  o.emplace("id", toJsonString(id));
  if (!name.isEmpty()) o.emplace("name", toJsonString(name));
  if (!addressKey.isEmpty()) o.emplace("addressKey", toJsonString(addressKey));
  return o;
}

}  // namespace orvane
