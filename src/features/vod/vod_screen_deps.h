#pragma once

#include <memory>

namespace orvane {

class AppRouter;
class AppStorage;
class BoolSettingController;
class CatalogController;
class CatalogRepository;
class DeadStreamsController;
class FlagProvider;
class HistoryController;
class L10nProvider;
class LocaleController;
class LockedCategoriesController;
class PlaybackController;
class VisibleCatalog;
class WatchlistController;
struct ParentalGate;

// What the movie and series pages and their detail pages read and change. Every object belongs
// to the app's state and outlives the pages.
struct VodScreenDeps {
  CatalogController* catalog = nullptr;
  std::shared_ptr<CatalogRepository> repository;
  std::shared_ptr<AppStorage> storage;
  L10nProvider* l10n = nullptr;
  LocaleController* locale = nullptr;
  HistoryController* history = nullptr;
  WatchlistController* watchlist = nullptr;
  FlagProvider* extrasLoading = nullptr;
  FlagProvider* parentalUnlocked = nullptr;
  BoolSettingController* hideAdult = nullptr;
  BoolSettingController* lockAdult = nullptr;
  BoolSettingController* hideDeadStreams = nullptr;
  LockedCategoriesController* lockedCategories = nullptr;
  DeadStreamsController* deadStreams = nullptr;
  VisibleCatalog* visible = nullptr;  // the titles without hidden dead streams
  PlaybackController* playback = nullptr;
  ParentalGate* gate = nullptr;
  AppRouter* router = nullptr;
};

}  // namespace orvane
