#pragma once

namespace orvane {

class BoolSettingController;
class DeadStreamsController;
class FlagProvider;
class LockedCategoriesController;
class LockedChannelsController;
class VisibleCatalog;

// What decides which catalogue entries a page shows and which ask for the PIN: the adult
// settings, the locked categories and channels with the run's unlock, and the dead-stream marks
// with the setting that hides them. Made once by the state scope and handed whole to every page
// that filters; each object outlives the pages.
struct ContentFilters {
  BoolSettingController& hideAdult;
  BoolSettingController& lockAdult;
  LockedCategoriesController& lockedCategories;
  LockedChannelsController& lockedChannels;
  FlagProvider& parentalUnlocked;  // the PIN was entered this run
  BoolSettingController& hideDeadStreams;
  DeadStreamsController& deadStreams;
  VisibleCatalog& visible;  // the catalogue's lists without the hidden dead streams
};

}  // namespace orvane
