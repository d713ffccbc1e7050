/*
 * Serves secrets from an in-memory hash, throwing SecretStoreException from a read or write while
 * that operation's failure flag is set.
 */
#include "storage/memory_secret_store.h"

namespace orvane {

QCoro::Task<std::optional<QString>> MemorySecretStore::readSecret(QString name) {
  if (readFails_) throw SecretStoreException("secret store unavailable");
  const auto it = entries_.constFind(name);
  if (it == entries_.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<void> MemorySecretStore::writeSecret(QString name, QString value) {
  if (writeFails_) throw SecretStoreException("secret store unavailable");
  // insert replaces any value already held under the same name.
  entries_.insert(name, value);
  co_return;
}

}  // namespace orvane
