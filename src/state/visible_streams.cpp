/*
 * Filters dead streams without keeping anything between calls: filter() passes the current marks,
 * the hide flag and the active playlist id to maybeHideDead each time, and a change of marks or
 * flag is relayed as visibilityChanged.
 */
#include "state/visible_streams.h"

#include "catalog/dead_streams.h"
#include "storage/app_storage.h"
#include "storage/profile_store.h"
#include "state/dead_streams_controller.h"
#include "state/setting_controllers.h"

namespace orvane {

VisibleStreams::VisibleStreams(DeadStreamsController& deadStreams,
                               BoolSettingController& hideDeadStreams,
                               std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent),
      deadStreams_(deadStreams),
      hideDeadStreams_(hideDeadStreams),
      storage_(std::move(storage)) {
  // Relayed straight on, whether or not the filtered result actually changes.
  connect(&deadStreams_, &DeadStreamsController::deadKeysChanged, this,
          &VisibleStreams::visibilityChanged);
  connect(&hideDeadStreams_, &SettingNotifier::valueChanged, this,
          &VisibleStreams::visibilityChanged);
}

QList<MediaItem> VisibleStreams::filter(const QList<MediaItem>& items) const {
  // The optional id is passed as it is, so no active profile arrives as no value.
  return maybeHideDead(items, deadStreams_.state(), hideDeadStreams_.state(),
                       storage_->profiles().activePlaylistId());
}

}  // namespace orvane
