#pragma once

// Internal to CatalogRepository: the state its tasks share and the steps both of its source files
// use.

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/catalog/catalog_repository.h"
#include "data/catalog/m3u_parser.h"
#include "data/catalog/xtream_client.h"
#include "models/media_item.h"
#include "models/playlist_profile.h"

namespace orvane {

class AppStorage;

// The stored profile fields a panel client is built from. A held client serves only the profile
// whose fields these are, so that no URL carries another account's credentials.
struct XtreamAccount {
  QString id;
  QString host;
  QString username;
  QString password;
  QString m3uUrl;

  static XtreamAccount of(const PlaylistProfile& profile);
  bool operator==(const XtreamAccount&) const = default;
};

struct CatalogRepository::State {
  State(ReadStreamFormat readStreamFormat, M3uProxyFetch m3uProxyFetch, XtreamRelay xtreamRelay,
        std::shared_ptr<AppStorage> storage, std::function<void()> onPlaylistsRewritten,
        CatalogRefreshLimits limits);

  ReadStreamFormat readStreamFormat;
  M3uProxyFetch m3uProxyFetch;
  XtreamRelay xtreamRelay;
  std::shared_ptr<AppStorage> storage;  // kept alive by the tasks that use it
  std::function<void()> onPlaylistsRewritten;
  CatalogRefreshLimits limits;
  M3uParser m3uParser;
  std::vector<std::weak_ptr<HttpCancelToken>> refreshes;  // the running refreshes' tokens

  std::shared_ptr<XtreamClient> xtream;
  XtreamAccount xtreamAccount;  // whose client `xtream` is
  // The latest partial catalogue of a refresh under way and whose it is: what pages show of a
  // profile before its whole catalogue is saved.
  std::optional<std::pair<QString, CatalogSnapshot>> loading;

  void holdXtream(std::shared_ptr<XtreamClient> client, const PlaylistProfile& profile);
  void dropXtream();
};

namespace catalog_repository {

using StatePtr = std::shared_ptr<CatalogRepository::State>;

QCoro::Task<std::shared_ptr<XtreamClient>> ensureXtream(StatePtr s);
QCoro::Task<QString> resolveStreamUrl(StatePtr s, MediaItem item);

inline QString textOf(const std::optional<QString>& value) { return value.value_or(QString()); }

}  // namespace catalog_repository

}  // namespace orvane
