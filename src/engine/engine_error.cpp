#include "engine/engine_error.h"

#include <QRegularExpression>
#include <QUrl>

#include <initializer_list>

#include "core/errors/app_exception.h"
#include "engine/engine_exception.h"

namespace orvane {

namespace {

struct SentenceKind {
  std::initializer_list<const char*> needles;
  ErrorKind kind;
};

// libmpv's sentences (its log lines and its error strings) and the engine's own refusals, in the
// order they are tried, whatever their case: the first group with a match decides.
const SentenceKind kSentenceKinds[] = {
    {{"403", "forbidden"}, ErrorKind::streamForbidden},
    {{"401", "unauthorized"}, ErrorKind::streamUnauthorized},
    {{"failed to recognize", "no demux", "unrecognized"}, ErrorKind::streamFormat},
    {{"failed to open", "no stream", "unavailable", "empty"}, ErrorKind::streamOpen},
    {{"audio output initialization failed", "could not open/initialize audio device"},
     ErrorKind::soundDevice},
    {{"404", "410 gone", "file not found", "no such file"}, ErrorKind::streamNotFound},
    {{kUnsupportedAddressSentence, "no protocol handler", "protocol not found",
      "unsupported protocol", "protocol not supported"},
     ErrorKind::streamAddress},
    {{"connection refused"}, ErrorKind::connectionRefused},
    {{"timed out", "timeout"}, ErrorKind::timeout},
    {{"failed to resolve", "could not resolve", "name or service not known",
      "no address associated", "temporary failure in name resolution"},
     ErrorKind::hostNotFound},
    {{"tls", "ssl", "certificate"}, ErrorKind::tls},
    {{"failed to initialize a decoder", "no audio or video data played"}, ErrorKind::streamFormat},
    {{"loading failed", "opening failed", "could not be opened", "nothing to play"},
     ErrorKind::streamOpen},
};

// An address inside a sentence: scheme, "://" and everything up to the next space.
const QRegularExpression& addressPattern() {
  static const QRegularExpression pattern(QStringLiteral("[a-z][a-z0-9+.-]*://\\S*"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// "HTTP error 503 Service Unavailable", "Server returned 404 Not Found", "HTTP/1.1 502".
int statusOf(const QString& lower) {
  static const QRegularExpression pattern(
      QStringLiteral("(?:http error|http/\\d(?:\\.\\d)?|server returned)\\s+([1-5]\\d\\d)\\b"));
  const QRegularExpressionMatch m = pattern.match(lower);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

EngineError EngineError::ofSentence(const QString& sentence) {
  QString lower = sentence.toLower();
  lower.replace(addressPattern(), QStringLiteral(" "));
  EngineError error;
  error.facts.status = statusOf(lower);
  for (const SentenceKind& group : kSentenceKinds) {
    for (const char* needle : group.needles) {
      if (lower.contains(QLatin1String(needle), Qt::CaseInsensitive)) {
        error.kind = group.kind;
        return error;
      }
    }
  }
  // A failing status the sentences above do not name is still the server's answer.
  if (error.facts.status >= 500) error.kind = ErrorKind::serverError;
  return error;
}

EngineError EngineError::ofException(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const AppException& e) {
    if (e.kind() != ErrorKind::unknown) return {e.kind(), e.facts()};
    return ofSentence(e.message());
  } catch (const std::exception& e) {
    return ofSentence(QString::fromUtf8(e.what()));
  } catch (...) {
    // Of no type that carries a sentence: a failure of no known kind.
  }
  return {};
}

EngineError EngineError::about(const QString& address) const {
  EngineError out = *this;
  const QUrl url(address, QUrl::TolerantMode);
  if (!url.isValid()) return out;
  // The scheme says as much as the host: an rtsp:// stream is refused for its scheme alone.
  if (out.facts.host.isEmpty() && !url.scheme().isEmpty())
    out.facts.host = url.scheme().toLower() + QStringLiteral("://") + url.host();
  return out;
}

}  // namespace orvane
