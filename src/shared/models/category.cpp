/*
 * Converts a Category to and from JSON: fromJson reads id, name and an optional parentId, toJson
 * builds an object, and appendJsonText writes the same three keys straight into a string. Both
 * writers put null for a missing parentId.
 */
#include "shared/models/category.h"

#include <QHashFunctions>

#include "core/utils/json_rules.h"

namespace orvane {

Category Category::fromJson(const boost::json::object& json) {
  return Category{readText(json, "id"), readText(json, "name"), readOptionalText(json, "parentId")};
}

boost::json::object Category::toJson() const {
  boost::json::object o;
  o.reserve(3);
  o.emplace("id", toJsonString(id));
  o.emplace("name", toJsonString(name));
  o.emplace("parentId", toJsonValue(parentId));
  return o;
}

void Category::appendJsonText(std::string& out) const {
  out += "{\"id\":";
  appendJsonString(out, id);
  out += ",\"name\":";
  appendJsonString(out, name);
  out += ",\"parentId\":";
  if (parentId)
    appendJsonString(out, *parentId);
  else
    out += "null";
  out.push_back('}');
}

// Hashes presence separately from value, so an absent parentId and an empty one hash differently.
size_t qHash(const Category& c, size_t seed) noexcept {
  return qHashMulti(seed, c.id, c.name, c.parentId.value_or(QString()), c.parentId.has_value());
}

}  // namespace orvane
