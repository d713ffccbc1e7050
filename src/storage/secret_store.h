#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

namespace orvane {

// The OS store of secrets could not be read or written.
class SecretStoreException : public std::runtime_error {
 public:
  explicit SecretStoreException(const std::string& message) : std::runtime_error(message) {}
};

// The OS-protected store of the app's secrets: text entries by name. Failures throw
// SecretStoreException.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The entry's text, or none when there is no such entry.
  virtual QCoro::Task<std::optional<QString>> readSecret(QString name) = 0;
  virtual QCoro::Task<void> writeSecret(QString name, QString value) = 0;
};

}  // namespace orvane
