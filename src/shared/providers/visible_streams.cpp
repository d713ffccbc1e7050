/*
 * Filters a list of media items, hiding the streams marked dead while the hide-dead flag is on,
 * and tells listeners when that result could change. It reads the current marks, the flag and the
 * active playlist id each time it filters, so it keeps no copy of the result.
 */
#include "shared/providers/visible_streams.h"

#include "core/catalog/dead_streams.h"
#include "core/storage/app_storage.h"
#include "core/storage/profile_store.h"
#include "shared/providers/dead_streams_controller.h"
#include "shared/providers/setting_controllers.h"

namespace orvane {

VisibleStreams::VisibleStreams(DeadStreamsController& deadStreams,
                               BoolSettingController& hideDeadStreams,
                               std::shared_ptr<AppStorage> storage, QObject* parent)
    : QObject(parent),
      deadStreams_(deadStreams),
      hideDeadStreams_(hideDeadStreams),
      storage_(std::move(storage)) {
  // A change to either the dead marks or the flag can alter which items pass, so both signals are
  // forwarded as visibilityChanged.
  connect(&deadStreams_, &DeadStreamsController::deadKeysChanged, this,
          &VisibleStreams::visibilityChanged);
  connect(&hideDeadStreams_, &SettingNotifier::valueChanged, this,
          &VisibleStreams::visibilityChanged);
}

QList<MediaItem> VisibleStreams::filter(const QList<MediaItem>& items) const {
  // The playlist id is read here, on each call, and not stored, so a filter run after the active
  // profile changes uses the new id.
  return maybeHideDead(items, deadStreams_.state(), hideDeadStreams_.state(),
                       storage_->profiles().activePlaylistId());
}

}  // namespace orvane
