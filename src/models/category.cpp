/*
 * Converts a Category to and from a JSON object, writes it directly as JSON text with the members
 * in the same order (id, name, parentId), and hashes it for Qt containers.
 */
#include "models/category.h"

#include <QHashFunctions>

#include "core/utils/json_rules.h"
#include "core/utils/json_text_writer.h"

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

void Category::appendJsonText(JsonTextWriter& out) const {
  out.raw("{\"id\":");
  out.string(id);
  out.raw(",\"name\":");
  out.string(name);
  out.raw(",\"parentId\":");
  out.optionalString(parentId);
  out.raw('}');
}

void Category::appendJsonText(std::string& out) const {
  JsonTextWriter writer(out);
  appendJsonText(writer);
}

size_t qHash(const Category& c, size_t seed) noexcept {
  // The has_value flag is hashed too, so a null parentId and an empty-text parentId, which compare
  // unequal, give different inputs.
  return qHashMulti(seed, c.id, c.name, c.parentId.value_or(QString()), c.parentId.has_value());
}

}  // namespace orvane
