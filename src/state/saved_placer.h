#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "models/catalog_snapshot.h"
#include "models/saved_address_key.h"

namespace orvane {

class AppStorage;
class CatalogController;
class HistoryController;
class PlaylistsController;
class SavedListController;

// Places the saved lists (history, favourites, watchlist) on each catalogue the catalogue
// controller publishes with a value, at most once per publish: the lists as stored, one matcher
// over the catalogue for all three, and their placements are made on a worker thread, then
// handed to the lists' controllers, which store what moved (one transaction per list). A
// loading or failed publish places nothing; a result overtaken by a later publish is dropped.
// A catalogue whose profile's account is not read yet is placed once the profiles are read.
// UI thread; every reference must outlive it.
class SavedPlacer : public QObject {
  Q_OBJECT
 public:
  struct Inputs {
    std::shared_ptr<AppStorage> storage;
    CatalogController& catalog;
    PlaylistsController& playlists;
    HistoryController& history;
    SavedListController& favorites;
    SavedListController& watchlist;
  };
  explicit SavedPlacer(Inputs inputs, QObject* parent = nullptr);

  // The catalogue controller published.
  void catalogPublished();
  // The profiles were read again: a catalogue waiting for its account is placed.
  void profilesChanged();

 Q_SIGNALS:
  // A placement was handed to the lists.
  void placed();

 private:
  QCoro::Task<void> place(quint64 generation, CatalogSnapshot catalog, AddressAccount account);

  Inputs in_;
  quint64 generation_ = 0;
  bool waitingForAccount_ = false;
};

}  // namespace orvane
