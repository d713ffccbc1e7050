// A panel's login answer (user_info, server_info) as it arrives over a real loopback connection:
// the login ends with the account's answer or a failure of the app's family, and whatever the
// answer announces, the panel base the client goes on with is a canonical web address (normalising
// it again changes nothing) that the stream addresses are built on.

#include <QUrl>

#include "core/errors/app_exception.h"
#include "core/utils/playlist_url_resolver.h"
#include "data/catalog/xtream_client.h"
#include "fuzz_support.h"
#include "loopback_answers.h"
#include "private_network.h"
#include "run_task.h"

using namespace orvane;

namespace {

fuzz::LoopbackAnswers* server = nullptr;

void expectUsableBase(const char* what, const QString& base) {
  fuzz::expectSame(what, fuzz::utf8(base),
                   fuzz::utf8(PlaylistUrlResolver::normalizeXtreamHost(base)));
  const QUrl url(base, QUrl::StrictMode);
  fuzz::expectTrue(what,
                   url.isValid() && !url.host().isEmpty() &&
                       (url.scheme() == QLatin1String("http") ||
                        url.scheme() == QLatin1String("https")),
                   fuzz::utf8(base));
  for (const QChar c : base)
    fuzz::expectTrue(what, c.unicode() > 0x20 && c.unicode() != 0x7f, fuzz::utf8(base));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterPrivateNetwork(*argc, *argv);
  fuzz::startQt();
  // The port given and the one the login also tries on a panel's plain address; both live in
  // the harness's own network only.
  static fuzz::LoopbackAnswers answers({25803, 8080});
  server = &answers;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
  server->script({"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body});

  XtreamClient client(QString::fromLatin1(server->base()), QStringLiteral("viewer"),
                      QStringLiteral("pw"));
  std::optional<boost::json::object> answer;
  try {
    answer = testkit::runTask(client.login());
  } catch (const AppException&) {
  } catch (const std::exception& e) {
    fuzz::fail("a login failure outside the app's family", e.what(), {});
  }
  const QString base = client.effectiveBase();
  expectUsableBase("the panel base after login is not a usable canonical address", base);
  const QString live = client.liveUrl(QStringLiteral("7"), StreamFormat::ts);
  fuzz::expectTrue("a stream address off the panel base", live.startsWith(base + u'/'),
                   fuzz::utf8(live) + " / " + fuzz::utf8(base));
  if (answer) {
    const XtreamPanelStatus status = parseXtreamPanelExpiry(*answer);
    if (status.expiresAt) fuzz::expectTrue("an expiry with an end date", !status.unlimited);
  }
  if (const std::optional<QTimeZone> zone = client.panelZone())
    fuzz::expectTrue("an unknown zone kept", zone->isValid());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
