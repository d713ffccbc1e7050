#pragma once

#include <QString>

#include <QCoroTask>

#include <boost/json/fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

#include "storage/box_database.h"
#include "models/catalog_snapshot.h"

class QObject;

namespace orvane {

class BoxSealing;
class LazyBox;

// The lazy box "catalog_cache" (sealed while the vault persists): the latest catalogue under
// "snapshot" and each profile's own under "snap_<id>", plus a memory copy of the last one read
// or saved. Texts are encoded and parsed on a worker. Without a persistent vault, a catalogue
// whose stream addresses carry a password it holds, or any account at all (a panel's
// "/live/USER/PASS/...", whatever the source), is kept in memory only; such a catalogue an
// older version left unsealed is removed on open, and a refused save removes the copy it would
// have replaced (either is fetched again). Opened by AppStorage; UI thread only.
class CatalogCache {
 public:
  static constexpr const char* kBoxName = "catalog_cache";

  explicit CatalogCache(BoxSealing& sealing);
  ~CatalogCache();

  // Opens the box once (again after an attempt left it open in another form).
  QCoro::Task<void> open();

  QCoro::Task<void> saveCatalog(CatalogSnapshot snapshot);
  // None for "no id given"; an empty id counts as given. With an `owner`, a load whose owner
  // goes while it waits for its turn before the disk ends there with OwnerGone.
  QCoro::Task<std::optional<CatalogSnapshot>> loadCatalogAsync(std::optional<QString> playlistId,
                                                               const QObject* owner = nullptr);
  // The memory copy when it fits; never touches the disk.
  std::optional<CatalogSnapshot> loadCatalog(const std::optional<QString>& playlistId) const;
  // Puts the memory copy (if any) in another order of the same entries: `reorder` gets it handed
  // over, so that lists nothing else holds are rearranged in place rather than copied, and what it
  // gives back is kept and returned. The stored text is left as it is.
  std::optional<CatalogSnapshot> reorderMemoryCopy(
      const std::function<CatalogSnapshot(CatalogSnapshot)>& reorder);
  QCoro::Task<void> clearCatalog();

 private:
  // Removes, once, the catalogues an unsealed box holds with accounts in their addresses.
  QCoro::Task<void> dropStoredAccounts();
  QCoro::Task<std::optional<BoxValue>> catalogValue(const std::optional<QString>& playlistId);
  QCoro::Task<std::optional<CatalogSnapshot>> readOlderCatalog(boost::json::object map,
                                                               std::optional<QString> playlistId);
  std::optional<CatalogSnapshot> finishCatalog(std::optional<CatalogSnapshot> snapshot,
                                               const std::optional<QString>& playlistId);
  std::optional<CatalogSnapshot> readCatalogMap(const boost::json::object& map,
                                                const std::optional<QString>& playlistId);

  BoxSealing& sealing_;
  std::shared_ptr<LazyBox> catalog_;
  bool catalogOpen_ = false;
  std::optional<CatalogSnapshot> lastCatalog_;
};

}  // namespace orvane
