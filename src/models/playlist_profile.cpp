#include "models/playlist_profile.h"

#include <QHashFunctions>

#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace json = boost::json;

namespace {

// Absent text reads as empty, so a missing part and a blank one normalise alike.
QString trimLowerOrEmpty(const std::optional<QString>& text) {
  return text ? trimLower(*text) : QString();
}

// Text or null; null and missing read as the empty text.
QString readTextOrEmpty(const json::object& object, std::string_view key) {
  return readOptionalText(object, key).value_or(QString());
}

}  // namespace

PlaylistProfile PlaylistProfile::fromJson(const json::object& json) {
  PlaylistProfile p;
  const json::value* id = jsonMember(json, "id");
  // A null or missing id gives the empty id, and any other value is turned to text by
  // jsonTextForm.
  p.id = id && !id->is_null() ? jsonTextForm(*id) : QString();
  p.name = readTextOrEmpty(json, "name");
  const json::value* type = jsonMember(json, "type");
  // A missing or unknown type name falls back to xtream rather than failing, so a name in another
  // case, such as "M3UURL", also reads as xtream.
  p.type =
      playlistTypeFromName(type ? jsonTextForm(*type) : QString()).value_or(PlaylistType::xtream);
  p.host = readOptionalText(json, "host");
  p.username = readOptionalText(json, "username");
  p.password = readOptionalText(json, "password");
  p.m3uUrl = readOptionalText(json, "m3uUrl");
  p.m3uPath = readOptionalText(json, "m3uPath");
  p.createdAt = readLenientDate(jsonMember(json, "createdAt"));
  p.panelExpiresAt = readLenientDate(jsonMember(json, "panelExpiresAt"));
  const json::value* unlimited = jsonMember(json, "panelUnlimited");
  // Only a JSON true sets the flag; the text "true" or the number 1 read as false.
  p.panelUnlimited = unlimited && unlimited->is_bool() && unlimited->get_bool();
  return p;
}

json::object PlaylistProfile::toJson() const {
  json::object o;
  // Eleven keys, one per field, so the object is sized once before it is filled.
  o.reserve(11);
  // The keys match those fromJson reads, so a profile written here reads back with the same
  // fields.
  o.emplace("id", toJsonString(id));
  o.emplace("name", toJsonString(name));
  o.emplace("type", playlistTypeName(type));
  o.emplace("host", toJsonValue(host));
  o.emplace("username", toJsonValue(username));
  o.emplace("password", toJsonValue(password));
  o.emplace("m3uUrl", toJsonValue(m3uUrl));
  o.emplace("m3uPath", toJsonValue(m3uPath));
  o.emplace("createdAt", toJsonValue(createdAt));
  o.emplace("panelExpiresAt", toJsonValue(panelExpiresAt));
  o.emplace("panelUnlimited", panelUnlimited);
  return o;
}

// The arguments are taken by value and moved in, so a caller's temporary is not copied twice.
PlaylistProfile PlaylistProfile::copyWith(std::optional<QString> newHost,
                                          std::optional<QString> newM3uUrl) const {
  PlaylistProfile copy = *this;
  if (newHost) copy.host = std::move(newHost);
  if (newM3uUrl) copy.m3uUrl = std::move(newM3uUrl);
  return copy;
}

QString PlaylistProfile::canonicalXtreamHost(const std::optional<QString>& host) {
  QString h = trimLowerOrEmpty(host);
  if (h.isEmpty()) return h;
  if (h.startsWith(QLatin1String("http://")))
    h.remove(0, 7);
  else if (h.startsWith(QLatin1String("https://")))
    h.remove(0, 8);
  while (h.endsWith(u'/')) h.chop(1);
  return h;
}

std::optional<QString> PlaylistProfile::sourceKey() const {
  switch (type) {
    case PlaylistType::xtream: {
      const QString h = canonicalXtreamHost(host);
      const QString user = trimLowerOrEmpty(username);
      // A host without a user, or a user without a host, names no source, so neither gets a key.
      if (h.isEmpty() || user.isEmpty()) return std::nullopt;
      return QStringLiteral("xtream|") + h + u'|' + user;
    }
    case PlaylistType::m3uUrl: {
      const QString url = trimLowerOrEmpty(m3uUrl);
      if (url.isEmpty()) return std::nullopt;
      return QStringLiteral("m3u|") + url;
    }
    case PlaylistType::m3uFile: {
      const QString path = trimLowerOrEmpty(m3uPath);
      if (path.isEmpty()) return std::nullopt;
      return QStringLiteral("file|") + path;
    }
  }
  // Reached only for a value outside the three enumerators.
  return std::nullopt;
}

bool PlaylistProfile::sameSourceAs(const PlaylistProfile& other) const {
  if (type != other.type) return false;
  switch (type) {
    case PlaylistType::xtream: {
      const QString h = canonicalXtreamHost(host);
      // An empty host never matches, even another empty host, but once the hosts match, two empty
      // usernames count as equal.
      return !h.isEmpty() && h == canonicalXtreamHost(other.host) &&
             trimLowerOrEmpty(username) == trimLowerOrEmpty(other.username);
    }
    case PlaylistType::m3uUrl:
      // Unlike sourceKey, two profiles with no URL compare as the same source here.
      return trimLowerOrEmpty(m3uUrl) == trimLowerOrEmpty(other.m3uUrl);
    case PlaylistType::m3uFile:
      return trimLowerOrEmpty(m3uPath) == trimLowerOrEmpty(other.m3uPath);
  }
  return false;
}

bool PlaylistProfile::operator==(const PlaylistProfile& o) const {
  return id == o.id && name == o.name && type == o.type && host == o.host &&
         username == o.username && m3uUrl == o.m3uUrl && m3uPath == o.m3uPath &&
         panelExpiresAt == o.panelExpiresAt && panelUnlimited == o.panelUnlimited;
}

// Hashes exactly the fields operator== compares, so equal profiles hash alike; an absent optional
// hashes as empty text and an absent expiry as 0.
size_t qHash(const PlaylistProfile& p, size_t seed) noexcept {
  return qHashMulti(seed, p.id, p.name, p.type, p.host.value_or(QString()),
                    p.username.value_or(QString()), p.m3uUrl.value_or(QString()),
                    p.m3uPath.value_or(QString()), p.panelExpiresAt ? qHash(*p.panelExpiresAt) : 0,
                    p.panelUnlimited);
}

}  // namespace orvane
