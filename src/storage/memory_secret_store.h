#pragma once

#include <QHash>

#include "storage/secret_store.h"

namespace orvane {

// A secret store held in memory, for tests and for runs without an OS store. Reads or writes
// can be made to fail, as an unavailable OS store does.
class MemorySecretStore : public SecretStore {
 public:
  QCoro::Task<std::optional<QString>> readSecret(QString name) override;
  QCoro::Task<void> writeSecret(QString name, QString value) override;

  void setReadFails(bool fails) { readFails_ = fails; }
  void setWriteFails(bool fails) { writeFails_ = fails; }
  const QHash<QString, QString>& entries() const { return entries_; }
  void setEntry(const QString& name, const QString& value) { entries_.insert(name, value); }

 private:
  QHash<QString, QString> entries_;
  bool readFails_ = false;
  bool writeFails_ = false;
};

}  // namespace orvane
