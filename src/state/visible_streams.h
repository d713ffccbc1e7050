#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include "models/media_item.h"

namespace orvane {

class AppStorage;
class BoolSettingController;
class DeadStreamsController;

// The dead-stream filter of a browse list: the items to show, without the ones marked dead for
// the active profile while hiding dead streams is on. Says when either the flag or the marks
// change, so a list built through it can be built again. Every argument must outlive it.
class VisibleStreams : public QObject {
  Q_OBJECT
 public:
  VisibleStreams(DeadStreamsController& deadStreams, BoolSettingController& hideDeadStreams,
                 std::shared_ptr<AppStorage> storage, QObject* parent = nullptr);

  QList<MediaItem> filter(const QList<MediaItem>& items) const;

 Q_SIGNALS:
  void visibilityChanged();

 private:
  DeadStreamsController& deadStreams_;
  BoolSettingController& hideDeadStreams_;
  std::shared_ptr<AppStorage> storage_;
};

}  // namespace orvane
