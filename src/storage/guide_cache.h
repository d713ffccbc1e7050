#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>

#include "models/epg_program.h"

namespace orvane {

class Box;

// The box "epg_cache": each guide key's programmes, kept until 48 hours after the last one ends.
// Opened by AppStorage; UI thread only.
class GuideCache {
 public:
  GuideCache();
  ~GuideCache();

  QCoro::Task<void> open();

  QCoro::Task<void> saveEpg(QString key, QList<EpgProgram> programs);
  QList<EpgProgram> loadEpg(const QString& key) const;
  QCoro::Task<void> clearEpg();
  QCoro::Task<void> pruneExpiredEpg();
  // Starts the prune and returns; nobody waits for it, a failure waits for the next start.
  void startPrune();

 private:
  std::shared_ptr<Box> epg_;
};

}  // namespace orvane
