/*
 * Probes the backend's health URL to decide whether the app is online, and turns repeated probes
 * into a stream of booleans. probeOnline makes one GET with the configured timeouts, no redirects
 * and no body, and maps the status code to online or offline. OnlineStatusProbe repeats a probe:
 * it delivers each result, then schedules the next run after its interval. onlineStatusProvider
 * feeds those results into a stream node, and the probe object is parented to that node.
 */
#include "shared/providers/connectivity.h"

#include <QPointer>

#include <memory>

#include "core/backend/backend_config.h"
#include "core/utils/http_client.h"
#include "shared/providers/app_providers.h"

namespace orvane {

namespace {

struct LaterDelete {
  // Deletes through the event loop instead of at scope exit.
  void operator()(QObject* object) const { object->deleteLater(); }
};

// Any status from 1 to 499 counts as online. For example, 200 and 404 give true, while 503 and 0
// (no status) give false.
bool onlineStatus(int status) { return status > 0 && status < 500; }

}  // namespace

ProbeOptions ProbeOptions::defaults() {
  ProbeOptions options;
  options.healthUrl = BackendConfig::fromEnvironment().healthUrl();
  return options;
}

QCoro::Task<bool> probeOnline() { return probeOnline(ProbeOptions::defaults()); }

QCoro::Task<bool> probeOnline(ProbeOptions options) {
  HttpOptions http;
  http.connectTimeout = options.connectTimeout;
  http.receiveTimeout = options.headersTimeout;
  http.followRedirects = false;
  http.maxBodyBytes = 0;  // the status is all we want; stop at the first body byte
  // Every status is accepted here, so the code alone decides, through onlineStatus.
  http.validateStatus = [](int) { return true; };
  http.headers = {{"User-Agent", "Orvane/1.0"}};
  // Deleted on the next turn of the loop: the reply that resumes us belongs to it.
  std::unique_ptr<HttpClient, LaterDelete> client(new HttpClient(std::move(http)));
  try {
    const HttpResponse response = co_await client->get(options.healthUrl);
    co_return onlineStatus(response.status);
  } catch (const HttpException& e) {
    // Headers that arrived before the failure still tell the server's state.
    co_return onlineStatus(e.status());
  } catch (...) {
  }
  co_return false;
}

OnlineStatusProbe::OnlineStatusProbe(std::function<void(bool)> deliver, Probe probe, Clock& clock,
                                     QObject* parent, std::chrono::milliseconds interval)
    : QObject(parent),
      deliver_(std::move(deliver)),
      probe_(std::move(probe)),
      clock_(clock),
      interval_(interval) {}

void OnlineStatusProbe::start() { runOnce(); }

QCoro::Task<void> OnlineStatusProbe::runOnce() {
  QPointer<OnlineStatusProbe> self(this);
  // Copied so the probe function stays usable even if the object is destroyed during the await.
  const Probe probe = probe_;
  bool online = false;
  try {
    // A throwing probe counts as offline.
    online = co_await probe();
  } catch (...) {
  }
  if (!self) co_return;
  self->deliver_(online);
  // The next run is scheduled only while the object lives; the QPointer in the lambda stops the
  // loop after destruction.
  self->clock_.callLater(self->interval_, self, [self] {
    if (self) self->runOnce();
  });
}

const Provider<StreamNode<bool>> onlineStatusProvider =
    streamProvider<bool>("onlineStatus", [](StreamNode<bool>& node, AppScope& scope) {
      StreamNode<bool>* target = &node;
      auto* probe =
          new OnlineStatusProbe([target](bool online) { target->add(online); },
                                [] { return probeOnline(); }, *scope.read(clockProvider), target);
      probe->start();
    });

}  // namespace orvane
