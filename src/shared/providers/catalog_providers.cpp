/*
 * Builds the catalogue repository and controller providers. The repository gets callbacks over the
 * backend client: an M3U proxy fetch, an Xtream relay, a stream-format reader and a playlists
 * reload. The last two are guarded by a QPointer to the scope. The controller provider hands that
 * repository, the scope and the scope's clock to a new CatalogController.
 */
#include "shared/providers/catalog_providers.h"

#include <QPointer>

#include "shared/providers/backend_api_provider.h"
#include "shared/providers/app_providers.h"
#include "shared/providers/setting_providers.h"

namespace orvane {

namespace {

QCoro::Task<std::optional<boost::json::value>> relayThroughBackend(std::shared_ptr<BackendApi> api,
                                                                   XtreamRelayCall call) {
  XtreamActionArgs args;
  args.action = std::move(call.action);
  // The extra arguments are sent only when present and non-empty.
  if (call.extra && !call.extra->empty()) args.extra = std::move(call.extra);
  args.host = std::move(call.host);
  args.username = std::move(call.username);
  args.password = std::move(call.password);
  boost::json::value data = co_await api->xtreamAction(std::move(args));
  // A JSON null reply becomes an empty optional.
  if (data.is_null()) co_return std::nullopt;
  co_return data;
}

std::shared_ptr<CatalogRepository> makeRepository(ProviderRef& ref) {
  std::shared_ptr<BackendApi> api = ref.watch(backendApiProvider);
  std::shared_ptr<AppStorage> storage = ref.watch(appStorageProvider);
  // The repository's tasks may outlive the scope; the callbacks then do nothing.
  QPointer<AppScope> scope(&ref.scope());
  ReadStreamFormat readFormat = [scope] {
    // Falls back to ts once the scope is gone.
    return scope ? scope->read(streamFormatProvider) : StreamFormat::ts;
  };
  M3uProxyFetch proxyFetch = [api](QString url) { return api->fetchPlaylistViaProxy(url); };
  XtreamRelay relay = backendXtreamRelay(api);
  auto playlistsRewritten = [scope] {
    if (scope) scope->node(playlistsProvider).controller().reload();
  };
  auto* repo = new CatalogRepository(std::move(readFormat), std::move(proxyFetch), std::move(relay),
                                     *storage, std::move(playlistsRewritten));
  // The storage and the client live at least as long as the repository that uses them.
  return std::shared_ptr<CatalogRepository>(repo,
                                            [storage, api](CatalogRepository* r) { delete r; });
}

}  // namespace

XtreamRelay backendXtreamRelay(std::shared_ptr<BackendApi> api) {
  // Each relay call captures api by copy, so the relay keeps the client alive.
  return [api](XtreamRelayCall call) { return relayThroughBackend(api, std::move(call)); };
}

const Provider<ValueNode<std::shared_ptr<CatalogRepository>>> catalogRepositoryProvider =
    valueProvider<std::shared_ptr<CatalogRepository>>("catalogRepository", &makeRepository);

const Provider<NotifierNode<CatalogController>> catalogProvider =
    notifierProvider<CatalogController>("catalog", [](AppScope& scope) {
      return std::make_unique<CatalogController>(scope.read(catalogRepositoryProvider), scope,
                                                 *scope.read(clockProvider));
    });

}  // namespace orvane
