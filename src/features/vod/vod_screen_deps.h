#pragma once

#include <memory>

namespace orvane {

class AppRouter;
class AppSettings;
class AppStorage;
class CatalogController;
class CatalogRepository;
class FlagProvider;
class HistoryController;
class L10nProvider;
class PlaybackController;
class WatchlistController;
struct ContentFilters;
struct ParentalGate;

// What the movie and series pages and their detail pages read and change. Every object belongs
// to the app's state and outlives the pages.
struct VodScreenDeps {
  CatalogController* catalog = nullptr;
  std::shared_ptr<CatalogRepository> repository;
  std::shared_ptr<AppStorage> storage;
  L10nProvider* l10n = nullptr;
  AppSettings* settings = nullptr;  // the language
  HistoryController* history = nullptr;
  WatchlistController* watchlist = nullptr;
  FlagProvider* extrasLoading = nullptr;
  const ContentFilters* filters = nullptr;
  PlaybackController* playback = nullptr;
  ParentalGate* gate = nullptr;
  AppRouter* router = nullptr;
};

}  // namespace orvane
