/*
 * Helpers behind the settings page's update and support actions: comparing dotted versions,
 * reading the update feed, building the support chat link and counting a profile's dead-stream
 * keys. checkForUpdates checks both addresses before any request, turns HTTP and parse failures
 * into a failed result, and offers the installer only when isNewerVersion finds the feed's version
 * newer.
 */
#include "state/settings/settings_actions.h"

#include <QHostAddress>
#include <QUrlQuery>

#include <boost/json.hpp>

#include "core/errors/parse_exception.h"
#include "core/utils/http_client.h"
#include "core/utils/http_exception.h"

namespace orvane {

namespace {

std::optional<QList<qint64>> versionParts(const QString& text) {
  const QString trimmed = text.trimmed();
  // Empty text or any part that is not a plain number, such as "1.x" or the empty part in "1..2",
  // makes the whole version unusable.
  if (trimmed.isEmpty()) return std::nullopt;
  QList<qint64> parts;
  for (const QString& part : trimmed.split(QLatin1Char('.'))) {
    bool ok = false;
    const qint64 n = part.toLongLong(&ok, 10);
    // toLongLong accepts a leading minus, so "-1" is refused here.
    if (!ok || n < 0) return std::nullopt;
    parts.append(n);
  }
  return parts;
}

bool isLoopback(const QString& host) {
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// HTTPS, or plain HTTP to this computer (a local stand-in).
bool isTrustedSiteUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

}  // namespace

bool isNewerVersion(const QString& candidate, const QString& installed) {
  const std::optional<QList<qint64>> a = versionParts(candidate);
  const std::optional<QList<qint64>> b = versionParts(installed);
  if (!a || !b) return false;
  // Worked: "1.10" against "1.9.5" compares 1 with 1, then 10 with 9, so it is newer; "2.0"
  // against "2" pads with 0, finds no difference and gives false.
  const qsizetype n = std::max(a->size(), b->size());
  for (qsizetype i = 0; i < n; ++i) {
    const qint64 x = i < a->size() ? a->at(i) : 0;
    const qint64 y = i < b->size() ? b->at(i) : 0;
    if (x != y) return x > y;
  }
  return false;
}

QCoro::Task<UpdateCheck> checkForUpdates(QString siteOrigin, QString installed) {
  UpdateCheck out;
  const QUrl feed(siteOrigin + QStringLiteral("/downloads/versions.json"));
  const QUrl installer(siteOrigin + QStringLiteral("/downloads/Orvane-Setup.exe"));
  // Both addresses are checked before the client is made, so no request goes to an origin that
  // fails the check.
  if (!isTrustedSiteUrl(feed) || !isTrustedSiteUrl(installer)) {
    out.kind = UpdateCheck::Kind::failed;
    out.failure = QStringLiteral("The update address is not secure");
    co_return out;
  }
  try {
    HttpOptions options;
    options.logCategory = lcState;
    HttpClient client(std::move(options));
    const HttpResponse response = co_await client.get(feed);
    boost::system::error_code ec;
    const boost::json::value body = boost::json::parse(
        std::string_view(response.body.constData(), std::size_t(response.body.size())), ec);
    // A body that is not JSON, or JSON that is not an object, is reported as a parse failure.
    if (ec || !body.is_object()) throw ParseException(QStringLiteral("The update feed could not be read"));
    const boost::json::object& object = body.as_object();
    // A missing or non-string "windows" leaves latest empty, so the result stays upToDate.
    if (const boost::json::value* windows = object.if_contains("windows"); windows && windows->is_string()) {
      const boost::json::string& text = windows->as_string();
      out.latest = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    }
  } catch (const HttpException& e) {
    out.kind = UpdateCheck::Kind::failed;
    out.failure = e.message();
    co_return out;
  } catch (const AppException& e) {
    out.kind = UpdateCheck::Kind::failed;
    out.failure = e.message();
    co_return out;
  }
  if (!out.latest.isEmpty() && isNewerVersion(out.latest, installed)) {
    out.kind = UpdateCheck::Kind::available;
    out.installerUrl = installer;
  }
  co_return out;
}

QUrl supportLinkWithGreeting(const std::optional<QString>& configured, const QString& builtIn,
                             const QString& greeting) {
  QUrl url;
  if (configured && !configured->trimmed().isEmpty()) {
    const QUrl candidate(configured->trimmed());
    const QString scheme = candidate.scheme().toLower();
    if (candidate.isValid() && !candidate.host().isEmpty() &&
        (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
      url = candidate;
  }
  // A missing, blank or non-http(s) configured link falls back to the built-in one.
  if (url.isEmpty()) url = QUrl(builtIn);
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("text"));
  // Old "text" items are removed first, so the link carries exactly one greeting; it is
  // percent-encoded here and the query is then read fully encoded.
  query.addQueryItem(QStringLiteral("text"),
                     QString::fromUtf8(QUrl::toPercentEncoding(greeting)));
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return url;
}

int deadStreamCountOf(const QSet<QString>& keys, const QString& playlistId) {
  // The bar belongs to the prefix, so profile "a" does not count keys of profile "ab"; an empty id
  // counts keys that begin with "|".
  const QString prefix = playlistId + QLatin1Char('|');
  int count = 0;
  for (const QString& key : keys) count += key.startsWith(prefix);
  return count;
}

}  // namespace orvane
