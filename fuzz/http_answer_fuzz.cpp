// What a server sends the HTTP layer: status lines, headers, bodies and chains of redirects, as
// raw bytes over a real loopback connection. Every request ends (within its time-outs) with an
// answer or an HttpException; an accepted answer has an accepted status and keeps the caps, and
// no message carries the request's query (it may hold a password).
//
// The input: one byte of options, then the answers to the requests in order, separated by
// "\n--next--\n" ("{here}" stands for the server's own base, for redirects that stay on it).

#include <chrono>

#include "core/utils/http_client.h"
#include "fuzz_support.h"
#include "loopback_answers.h"
#include "private_network.h"
#include "run_task.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kAnswerCap = 4096;
constexpr const char* kSecret = "s3cr3tPw";

fuzz::LoopbackAnswers* server = nullptr;

// The most requests the server may count for one request that follows redirects: one per hop
// allowed and the last, with room for requests Qt sends again on a connection closed under it
// (seen in repeated runs: a close-delimited answer counted twice).
int hopBound(const HttpOptions& options) { return 2 * (options.maxRedirects + 2); }

void expectNoSecret(const char* what, const QString& text) {
  fuzz::expectTrue(what, !text.contains(QLatin1String(kSecret)), fuzz::utf8(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterPrivateNetwork(*argc, *argv);
  fuzz::startQt();
  static fuzz::LoopbackAnswers answers({25802});
  server = &answers;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16 * 1024) return 0;
  const uint8_t flags = data[0];
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QList<QByteArray> answers;
  for (qsizetype from = 0; answers.size() < 8;) {
    const qsizetype at = rest.indexOf("\n--next--\n", from);
    answers << rest.mid(from, at < 0 ? -1 : at - from);
    if (at < 0) break;
    from = at + 10;
  }
  server->script(std::move(answers));

  HttpOptions options;
  options.connectTimeout = 2s;
  options.receiveTimeout = 2s;
  options.totalTimeout = 5s;
  options.followRedirects = (flags & 1) == 0;
  options.followDowngradeRedirects = (flags & 2) != 0;
  options.maxRedirects = (flags >> 2) % 4;
  if (flags & 16) options.maxAnswerBytes = kAnswerCap;
  HttpClient client(options);
  HttpRequest request;
  request.url = QUrl(QString::fromLatin1(server->base()) +
                     QStringLiteral("/player_api.php?username=u&password=") +
                     QLatin1String(kSecret));
  request.discardBody = (flags & 32) != 0;
  if (flags & 64) request.maxBodyBytes = 100;
  if (flags & 128) request.method = "HEAD";

  try {
    const HttpResponse r = testkit::runTask(client.send(request));
    fuzz::expectTrue("an answer outside the accepted statuses", r.status >= 200 && r.status < 300,
                     std::to_string(r.status));
    if (!request.discardBody) {
      fuzz::expectTrue("the body length is not the body's", r.bodyLength == r.body.size(),
                       std::to_string(r.bodyLength) + " " + std::to_string(r.body.size()));
    }
    if (options.maxAnswerBytes >= 0)
      fuzz::expectTrue("an answer over its cap", r.bodyLength <= kAnswerCap);
    if (request.maxBodyBytes)
      fuzz::expectTrue("a body past its limit", r.body.size() <= *request.maxBodyBytes);
    // The answer came after no more hops than allowed.
    if (options.followRedirects) {
      fuzz::expectTrue("more hops than allowed", server->served() <= hopBound(options),
                       std::to_string(server->served()));
    }
    const QString scheme = r.url.scheme();
    fuzz::expectTrue("an answer from no web address",
                     scheme == QLatin1String("http") || scheme == QLatin1String("https"),
                     fuzz::utf8(r.url.toString()));
  } catch (const HttpException& e) {
    expectNoSecret("a failure's message holds the query", e.message());
    expectNoSecret("a failure's text holds the query", QString::fromUtf8(e.what()));
    fuzz::expectTrue("a failure of no kind the viewer can be told",
                     e.errorKind() != ErrorKind::unknown || e.kind() == HttpFailureKind::Unknown);
    if (e.kind() == HttpFailureKind::TooManyRedirects || e.kind() == HttpFailureKind::BadRedirect) {
      fuzz::expectTrue("a redirect refused that was never to be followed", options.followRedirects);
      fuzz::expectTrue("more hops than allowed", server->served() <= hopBound(options),
                       std::to_string(server->served()));
    }
  }
  // Everything the client left for later (deleted replies, closed sockets) goes before the next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
