#include "core/errors/error_text.h"

#include <new>

#include "core/errors/app_exception.h"
#include "core/utils/http_exception.h"

namespace orvane {

namespace {

struct KindKey {
  ErrorKind kind;
  const char* key;
};

// The one place that says which text a kind of failure gets.
constexpr KindKey kErrorTexts[] = {
    {ErrorKind::unknown, "error_generic"},
    {ErrorKind::network, "error_network"},
    {ErrorKind::connectionRefused, "error_connection"},
    {ErrorKind::hostNotFound, "error_host_not_found"},
    {ErrorKind::timeout, "error_timeout"},
    {ErrorKind::tls, "error_tls"},
    {ErrorKind::tooManyRedirects, "error_redirects"},
    {ErrorKind::invalidAddress, "error_invalid_address"},
    {ErrorKind::shortUrlUnresolved, "short_url_unresolved"},
    {ErrorKind::wrongCredentials, "auth_err_credentials"},
    {ErrorKind::credentialsRequired, "auth_err_required"},
    {ErrorKind::accessDenied, "error_access_denied"},
    {ErrorKind::webPage, "error_web_page"},
    {ErrorKind::notPlaylist, "error_not_playlist"},
    {ErrorKind::unreadableAnswer, "error_unreadable_answer"},
    {ErrorKind::cutShort, "error_cut_short"},
    {ErrorKind::tooLarge, "error_too_large"},
    {ErrorKind::downloadTooLong, "error_download_too_long"},
    {ErrorKind::panelNotAnswering, "error_panel_not_answering"},
    {ErrorKind::panelUnavailable, "error_panel_unavailable"},
    {ErrorKind::panelBlocked, "error_panel_cloudflare"},
    {ErrorKind::serverError, "error_server_status"},
    {ErrorKind::noChannels, "error_no_channels"},
    {ErrorKind::fileUnreadable, "error_file_unreadable"},
    {ErrorKind::maxProfiles, "max_profiles"},
    {ErrorKind::diskFull, "error_disk_full"},
    {ErrorKind::damagedData, "error_damaged_data"},
    {ErrorKind::noStreamUrl, "error_playback"},
    {ErrorKind::cancelled, "error_cancelled"},
};

struct Described {
  ErrorKind kind = ErrorKind::unknown;
  ErrorFacts facts;
  QString detail;
};

Described describedOf(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return {e.kind(), e.facts(), e.message()};
  } catch (const HttpException& e) {
    return {e.errorKind(), e.facts(), e.message()};
  } catch (const std::bad_alloc&) {
    return {ErrorKind::unknown, {}, QStringLiteral("Out of memory")};
  } catch (const std::exception& e) {
    return {ErrorKind::unknown, {}, QString::fromUtf8(e.what())};
  } catch (...) {
    // Of no known type: described as unknown below.
  }
  return {};
}

}  // namespace

QString errorTextKey(ErrorKind kind) {
  for (const KindKey& entry : kErrorTexts)
    if (entry.kind == kind) return QString::fromLatin1(entry.key);
  return QString::fromLatin1(kErrorTexts[0].key);
}

QStringList errorTextKeys() {
  QStringList keys;
  for (const KindKey& entry : kErrorTexts) keys.append(QString::fromLatin1(entry.key));
  return keys;
}

ErrorKind errorKindOf(const std::exception_ptr& error) { return describedOf(error).kind; }

ErrorText describeError(ErrorKind kind, const ErrorFacts& facts, const QString& detail,
                        const L10n& l10n) {
  // A text that names a fact the failure lacks falls back to the plainer text of its family.
  if (kind == ErrorKind::panelNotAnswering && facts.host.isEmpty()) kind = ErrorKind::timeout;
  if (kind == ErrorKind::serverError && facts.status <= 0) kind = ErrorKind::unknown;
  QString headline = l10n.t(errorTextKey(kind));
  headline.replace(QLatin1String("{host}"), facts.host);
  headline.replace(QLatin1String("{status}"), QString::number(facts.status));
  ErrorText text{headline, detail.trimmed()};
  if (text.detail == text.headline) text.detail.clear();
  return text;
}

ErrorText describeError(const std::exception_ptr& error, const L10n& l10n) {
  const Described d = describedOf(error);
  return describeError(d.kind, d.facts, d.detail, l10n);
}

}  // namespace orvane
