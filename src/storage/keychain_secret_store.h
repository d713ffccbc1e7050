#pragma once

#include <qt6keychain/keychain.h>

#include <chrono>
#include <optional>

#include "storage/secret_store.h"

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

// What a keychain job answered.
struct KeychainAnswer {
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  QString text;  // a read job's text
};

// Waits for a job that frees itself once it answers (auto-delete on), and reads its answer as it
// comes; none when `timeout` passes first. The job is never touched after its answer nor freed
// before it: the OS store keeps a pointer to it until it answers, which may be long after the
// wait gave up (a keyring's password prompt answered late).
QCoro::Task<std::optional<KeychainAnswer>> awaitKeychainJob(QKeychain::Job* job,
                                                            std::chrono::milliseconds timeout);

}  // namespace orvane
