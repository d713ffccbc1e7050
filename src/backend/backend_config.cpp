#include "backend/backend_config.h"

#include <QHostAddress>
#include <QtGlobal>

#include "core/utils/text_rules.h"
#include "core/utils/log.h"

namespace orvane {

namespace {

QString fromVariable(const char* name, const QString& fallback) {
  const QString raw = qEnvironmentVariable(name);
  // An unset or blank variable keeps the default silently; only a set but refused value logs a
  // warning.
  if (isBlankText(raw)) return fallback;
  if (auto origin = BackendConfig::parseOrigin(raw)) return *origin;
  // A refused value never falls through to plain HTTP; the name only, the value may be private.
  qCWarning(lcBackend, "%s is not an acceptable backend origin; the default is used", name);
  return fallback;
}

}  // namespace

BackendConfig BackendConfig::defaults() {
  const QString origin = QString::fromLatin1(kDefaultOrigin);
  return BackendConfig{origin, origin};
}

BackendConfig BackendConfig::fromEnvironment() {
  const BackendConfig base = defaults();
  return BackendConfig{fromVariable(kOriginVariable, base.origin),
                       fromVariable(kHealthHostVariable, base.healthOrigin)};
}

bool BackendConfig::isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

std::optional<QString> BackendConfig::parseOrigin(QStringView text) {
  QString trimmed = trimText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  if (!trimmed.contains(QLatin1String("://"))) trimmed.prepend(QLatin1String("https://"));
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
      url.hasFragment())
    return std::nullopt;
  const QString scheme = url.scheme().toLower();
  const bool secure = scheme == QLatin1String("https");
  if (!secure && !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
    return std::nullopt;
  QString origin = url.toString(QUrl::FullyEncoded | QUrl::NormalizePathSegments);
  while (origin.endsWith(QLatin1Char('/'))) origin.chop(1);
  return origin;
}

}  // namespace orvane
