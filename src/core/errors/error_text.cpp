/*
 * Turns failures into what screens show. describedOf unwraps an exception_ptr into a kind and
 * facts. describeError swaps a kind whose text needs a missing fact for a plainer one, looks the
 * kind's translation key up in kErrorTexts, fills the placeholders, and has factsLine gather the
 * facts the text does not name. errorTextKeys exposes the same table so each key can be checked
 * against every language.
 */
#include "core/errors/error_text.h"

#include <algorithm>

#include "core/errors/app_exception.h"
#include "core/utils/http_exception.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// One row of kErrorTexts; key is the translation key handed to L10n::t.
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
    {ErrorKind::redirectNotWeb, "error_redirect_not_web"},
    {ErrorKind::invalidAddress, "error_invalid_address"},
    {ErrorKind::zonedAddress, "error_zoned_address"},
    {ErrorKind::shortUrlUnresolved, "short_url_unresolved"},
    {ErrorKind::wrongCredentials, "auth_err_credentials"},
    {ErrorKind::credentialsRequired, "auth_err_required"},
    {ErrorKind::accessDenied, "error_access_denied"},
    {ErrorKind::webPage, "error_web_page"},
    {ErrorKind::notPlaylist, "error_not_playlist"},
    {ErrorKind::unreadableAnswer, "error_unreadable_answer"},
    {ErrorKind::malformedAnswer, "error_malformed_answer"},
    {ErrorKind::cutShort, "error_cut_short"},
    {ErrorKind::tooLarge, "error_too_large"},
    {ErrorKind::downloadTooLong, "error_download_too_long"},
    {ErrorKind::downloadPastBound, "error_download_past_bound"},
    {ErrorKind::panelNotAnswering, "error_panel_not_answering"},
    {ErrorKind::panelUnavailable, "error_panel_unavailable"},
    {ErrorKind::panelBlocked, "error_panel_cloudflare"},
    {ErrorKind::serverError, "error_server_status"},
    {ErrorKind::noChannels, "error_no_channels"},
    {ErrorKind::fileUnreadable, "error_file_unreadable"},
    {ErrorKind::maxProfiles, "max_profiles"},
    {ErrorKind::diskFull, "error_disk_full"},
    {ErrorKind::damagedData, "error_damaged_data"},
    {ErrorKind::storageFolder, "error_storage_folder"},
    {ErrorKind::storageAccess, "error_storage_access"},
    {ErrorKind::storageFailed, "error_storage_failed"},
    {ErrorKind::noStreamUrl, "error_playback"},
    {ErrorKind::cancelled, "error_cancelled"},
    {ErrorKind::streamForbidden, "player_err_403"},
    {ErrorKind::streamUnauthorized, "player_err_401"},
    {ErrorKind::streamNotFound, "player_err_not_found"},
    {ErrorKind::streamFormat, "player_err_format"},
    {ErrorKind::streamOpen, "player_err_open"},
    {ErrorKind::streamAddress, "player_err_address"},
    {ErrorKind::soundDevice, "player_err_audio"},
    {ErrorKind::streamFailed, "player_err_failed"},
    {ErrorKind::streamStartFailed, "stream_start_failed"},
};

// What describedOf finds; the defaults mean unknown with no facts.
struct Described {
  ErrorKind kind = ErrorKind::unknown;
  ErrorFacts facts;
};

// An empty pointer and an exception of no known type both give unknown with empty facts.
Described describedOf(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    // Handlers are tried in order, so AppException's must come before the std::exception one it
    // derives from, or its kind and facts would be lost.
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return {e.kind(), e.facts()};
  } catch (const HttpException& e) {
    return {e.errorKind(), e.facts()};
  } catch (const std::exception& e) {
    // Any other std::exception gets a kind only when it also derives from FailureWithKind, and
    // never any facts.
    if (const auto* known = dynamic_cast<const FailureWithKind*>(&e))
      return {known->errorKind(), {}};
  } catch (...) {
    // Of no known type: described as unknown below.
  }
  return {};
}

// The facts the headline does not name already, each isolated so that a host name or a number
// keeps its place in a right-to-left line.
QString factsLine(const QString& headlineText, const ErrorFacts& facts, const L10n& l10n) {
  // The checks look at the translated text before substitution, because once the placeholders are
  // filled they can no longer be found.
  QStringList parts;
  if (!facts.host.isEmpty() && !headlineText.contains(QLatin1String("{host}")))
    parts << isolatedText(facts.host);
  // For example, status 503 under a text without {status} adds "HTTP 503", written in the
  // language's digits.
  if (facts.status > 0 && !headlineText.contains(QLatin1String("{status}")))
    parts << isolatedText(
        QString(QStringLiteral("HTTP ") + l10n.digits(QString::number(facts.status))));
  // {minutes} is filled from the seconds, so a text naming minutes already covers this fact.
  if (facts.seconds > 0 && !headlineText.contains(QLatin1String("{minutes}"))) {
    parts << l10n.t(QStringLiteral("error_fact_seconds"))
                 .replace(QLatin1String("{n}"), l10n.digits(QString::number(facts.seconds)));
  }
  // With no facts left, the join gives an empty detail.
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

// Linear search of a small table; a kind missing from it gets the first row's text, so that row
// must stay the one for unknown.
QString errorTextKey(ErrorKind kind) {
  for (const KindKey& entry : kErrorTexts)
    if (entry.kind == kind) return QString::fromLatin1(entry.key);
  // kErrorTexts[0] is the unknown row, giving "error_generic".
  return QString::fromLatin1(kErrorTexts[0].key);
}

// One key per row, in table order.
QStringList errorTextKeys() {
  QStringList keys;
  for (const KindKey& entry : kErrorTexts) keys.append(QString::fromLatin1(entry.key));
  return keys;
}

// Facts are dropped here; only the kind is kept.
ErrorKind errorKindOf(const std::exception_ptr& error) { return describedOf(error).kind; }

ErrorText describeError(ErrorKind kind, const ErrorFacts& facts, const L10n& l10n) {
  // A text that names a fact the failure lacks falls back to the plainer text of its family.
  if (kind == ErrorKind::panelNotAnswering && facts.host.isEmpty()) kind = ErrorKind::timeout;
  // For example, serverError with status 0 becomes unknown and reads as the generic text instead
  // of one naming status 0.
  if (kind == ErrorKind::serverError && facts.status <= 0) kind = ErrorKind::unknown;
  // A bound of 0 seconds has nothing to name, so the plainer overall-time text is used.
  if (kind == ErrorKind::downloadPastBound && facts.seconds <= 0) kind = ErrorKind::downloadTooLong;
  const QString text = l10n.t(errorTextKey(kind));
  QString headline = text;
  // Placeholders are replaced even when their fact is missing: {host} becomes the isolated empty
  // string.
  headline.replace(QLatin1String("{host}"), isolatedText(facts.host));
  // {status} takes the number as is; {minutes} rounds up, so 90 seconds gives (90+59)/60 = 2 and 0
  // seconds gives 1 through max.
  headline.replace(QLatin1String("{status}"), l10n.digits(QString::number(facts.status)));
  // Bounds are whole minutes; a shorter one still reads as a minute.
  headline.replace(QLatin1String("{minutes}"),
                   l10n.digits(QString::number(std::max(1, (facts.seconds + 59) / 60))));
  // The detail is built from the unfilled text, so facts the headline already names are not
  // repeated; both parts are marked for the language's direction.
  return {l10n.directed(headline), l10n.directed(factsLine(text, facts, l10n))};
}

// Unlike errorKindOf, this keeps the facts for the placeholders and the detail line.
ErrorText describeError(const std::exception_ptr& error, const L10n& l10n) {
  const Described d = describedOf(error);
  return describeError(d.kind, d.facts, l10n);
}

}  // namespace orvane
