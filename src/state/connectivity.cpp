#include "state/connectivity.h"

#include <QPointer>

#include <memory>

#include "backend/backend_config.h"
#include "core/utils/guarded_task.h"
#include "core/utils/http_client.h"

namespace orvane {

namespace {

struct LaterDelete {
  void operator()(QObject* object) const { object->deleteLater(); }
};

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
  http.validateStatus = [](int) { return true; };
  http.headers = {{"User-Agent", "Orvane/1.0"}};
  // The health endpoint is the backend's.
  http.logCategory = lcBackend;
  // Deleted on the next turn of the loop: the reply that resumes us belongs to it.
  std::unique_ptr<HttpClient, LaterDelete> client(new HttpClient(std::move(http)));
  try {
    const HttpResponse response = co_await client->get(options.healthUrl);
    co_return onlineStatus(response.status);
  } catch (const HttpException& e) {
    // Headers that arrived before the failure still tell the server's state.
    co_return onlineStatus(e.status());
  } catch (...) {
    // Any other failure means offline, which is the answer given below.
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

void OnlineStatusProbe::start() { fireAndForget(runOnce(), "online probe"); }

QCoro::Task<void> OnlineStatusProbe::runOnce() {
  bool online = false;
  try {
    online = co_await guarded(this, probe_());
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    // A probe that fails in any way means offline.
  }
  deliver_(online);
  clock_.callLater(interval_, this, [this] { fireAndForget(runOnce(), "online probe"); });
}

OnlineStatusProvider::OnlineStatusProvider(OnlineStatusProbe::Probe probe, Clock& clock,
                                           QObject* parent)
    : QObject(parent),
      probe_(new OnlineStatusProbe(
          [this](bool online) {
            state_ = AsyncValue<bool>::data(online);
            Q_EMIT onlineStatusChanged();
          },
          std::move(probe), clock, this)) {}

void OnlineStatusProvider::start() {
  if (started_) return;
  started_ = true;
  probe_->start();
}

}  // namespace orvane
