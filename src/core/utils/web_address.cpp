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

}  // namespace orvane
