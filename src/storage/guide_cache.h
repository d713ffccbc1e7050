#pragma once

#include <QList>
#include <QString>
#include <boost/json/fwd.hpp>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "models/epg_program.h"

namespace orvane {

class Box;

// The box "epg_cache": each profile's guide lists, under the profile's id and a key the caller
// chooses, kept until 48 hours after the last programme ends. Item ids repeat across profiles,
// so a list is only ever read back for the profile it was kept for.
// Times are kept as instants (in UTC) and handed out in local time: a change of the device's
// zone or of daylight saving never moves a programme. A list kept in the older zone-less form
// reads as none and is dropped at the next start. Opened by AppStorage; UI thread only.
class GuideCache {
 public:
  GuideCache();
  ~GuideCache();

  QCoro::Task<void> open();

  QCoro::Task<void> saveEpg(QString playlistId, QString key, QList<EpgProgram> programs);
  QList<EpgProgram> loadEpg(const QString& playlistId, const QString& key) const;
  QCoro::Task<void> clearEpg();
  // Removes the lists whose last programme ended over 48 hours ago and those in the zone-less
  // form.
  QCoro::Task<void> pruneExpiredEpg();
  // Starts the prune and returns; nobody waits for it, a failure waits for the next start.
  void startPrune();

  // A programme as kept: its times in UTC.
  static boost::json::object keptForm(const EpgProgram& program);
  // The programme a kept object holds, its times in local time; none when a time carries no
  // zone (the older form, whose clock times meant the zone of the day it was kept). Throws
  // ParseException as EpgProgram::fromJson does.
  static std::optional<EpgProgram> fromKeptForm(const boost::json::object& json);

 private:
  std::shared_ptr<Box> epg_;
};

}  // namespace orvane
