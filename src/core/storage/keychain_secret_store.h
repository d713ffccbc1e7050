#pragma once

#include "core/storage/secret_store.h"

namespace orvane {

// The OS secret store through QtKeychain (Secret Service on Linux, Credential Store with the
// user's data protection on Windows). Never falls back to a plain-text file.
class KeychainSecretStore : public SecretStore {
 public:
  explicit KeychainSecretStore(QString service = QStringLiteral("Orvane"));

  QCoro::Task<std::optional<QString>> readSecret(QString name) override;
  QCoro::Task<void> writeSecret(QString name, QString value) override;

 private:
  QString service_;
};

}  // namespace orvane
