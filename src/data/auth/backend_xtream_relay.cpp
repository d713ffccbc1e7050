#include "data/auth/backend_xtream_relay.h"

#include "backend/backend_api.h"

namespace orvane {

namespace {

QCoro::Task<std::optional<boost::json::value>> relayThroughBackend(std::shared_ptr<BackendApi> api,
                                                                   XtreamRelayCall call) {
  XtreamActionArgs args;
  args.action = std::move(call.action);
  if (call.extra && !call.extra->empty()) args.extra = std::move(call.extra);
  args.host = std::move(call.host);
  args.username = std::move(call.username);
  args.password = std::move(call.password);
  boost::json::value data = co_await api->xtreamAction(std::move(args));
  if (data.is_null()) co_return std::nullopt;
  co_return data;
}

}  // namespace

XtreamRelay backendXtreamRelay(std::shared_ptr<BackendApi> api) {
  return [api](XtreamRelayCall call) { return relayThroughBackend(api, std::move(call)); };
}

}  // namespace orvane
