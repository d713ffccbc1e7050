#include "core/utils/web_address.h"

namespace orvane {

namespace {

bool isSchemeStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isSchemeChar(QChar c) {
  return isSchemeStart(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// "name:port" followed by nothing, a path, a query or a fragment.
bool isHostAndPort(QStringView name, QStringView rest) {
  if (!name.contains(u'.') && name.compare(u"localhost", Qt::CaseInsensitive) != 0) return false;
  qsizetype digits = 0;
  while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9') ++digits;
  if (digits == 0 || digits > 5) return false;
  return digits == rest.size() || rest[digits] == u'/' || rest[digits] == u'?' ||
         rest[digits] == u'#';
}

bool readsAsIpv6(QStringView text) {
  if (text.count(u':') < 2) return false;
  for (const QChar c : text) {
    const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    if (!hex && c != u':' && c != u'.') return false;
  }
  return true;
}

// The authority of an address: after its scheme's "//" (or a bare "//"), up to its path, query
// or fragment.
QStringView addressAuthority(QStringView text) {
  const qsizetype colon = text.indexOf(u':');
  const qsizetype slashes = text.indexOf(u"//");
  if (slashes >= 0 && (slashes == 0 || (colon >= 0 && slashes == colon + 1))) {
    text = text.mid(slashes + 2);
  }
  qsizetype end = 0;
  while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#') ++end;
  return text.left(end);
}

// Whether a host text, bracketed or bare and with whatever follows it, is an IPv6 address with a
// zone.
bool isZonedHostText(QStringView host) {
  host = host.trimmed();
  if (host.startsWith(u'[')) {
    const qsizetype close = host.indexOf(u']');
    host = host.mid(1, close < 0 ? -1 : close - 1);
  }
  const qsizetype zone = host.indexOf(u'%');
  return zone > 0 && readsAsIpv6(host.left(zone));
}

}  // namespace

QString AddressReading::schemeOf(const QString& text) {
  if (text.isEmpty() || !isSchemeStart(text[0])) return {};
  qsizetype colon = 1;
  while (colon < text.size() && isSchemeChar(text[colon])) ++colon;
  if (colon >= text.size() || text[colon] != u':') return {};
  const QStringView name = QStringView(text).left(colon);
  const QStringView rest = QStringView(text).mid(colon + 1);
  if (!rest.startsWith(u"//") && isHostAndPort(name, rest)) return {};
  return name.toString().toLower();
}

QString AddressReading::withScheme(const QString& text) {
  return schemeOf(text).isEmpty() ? QStringLiteral("http://") + text : text;
}

bool AddressReading::isWebScheme(const QString& scheme) {
  return scheme == u"http" || scheme == u"https";
}

std::optional<QUrl> AddressReading::webAddress(const QString& text) {
  if (!isWebScheme(schemeOf(withScheme(text)))) return std::nullopt;
  const QUrl url(withScheme(text), QUrl::TolerantMode);
  if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme().toLower()))
    return std::nullopt;
  return url;
}

bool AddressReading::hasZonedHost(const QString& text) {
  const QString trimmed = text.trimmed();
  // As the request reads it: the URL parser ends user info at the first "@", so a "@" inside
  // brackets belongs to the host ("u@[fe80::1%25lo@]:80").
  const QUrl url(withScheme(trimmed), QUrl::TolerantMode);
  if (url.isValid() && !url.host().isEmpty()) return hasZonedHost(url);
  // No host a URL takes ("fe80::1%lo:8080", or "[fe80::1%25lo@]" as a URL writes that host):
  // read as a panel base is, which may still make one of it. Any "@", or none, may end the user
  // info.
  const QStringView authority = addressAuthority(trimmed);
  return isZonedHostText(authority) ||
         isZonedHostText(authority.mid(authority.indexOf(u'@') + 1)) ||
         isZonedHostText(authority.mid(authority.lastIndexOf(u'@') + 1));
}

bool AddressReading::hasZonedHost(const QUrl& url) {
  // The host the connection goes to; only an IPv6 address keeps a "%" in it.
  return url.host().contains(u'%');
}

}  // namespace orvane
