/*
 * Reads and writes named secrets in the OS keychain through QtKeychain jobs. Each call builds a
 * job for the service name and turns off the plain-text fallback and auto-deletion. runJob starts
 * the job and awaits its finished signal for up to 20 seconds, and a timeout throws
 * SecretStoreException. JobPtr schedules deleteLater on the job when the coroutine leaves, whether
 * it returns or throws.
 */
#include "core/storage/keychain_secret_store.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace orvane {

namespace {

constexpr std::chrono::seconds kJobTimeout{20};

struct JobDeleter {
  void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename J>
using JobPtr = std::unique_ptr<J, JobDeleter>;

// Starts the job and waits for it; false when it did not finish in time.
QCoro::Task<bool> runJob(QKeychain::Job* job) {
  auto finished = qCoro(job, &QKeychain::Job::finished, kJobTimeout);
  job->start();
  const auto result = co_await std::move(finished);
  co_return result.has_value();
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString name) {
  JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service_));
  // Auto-deletion is off because the job's error and data are read after it finishes; JobPtr
  // disposes of it instead.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(name);
  if (!co_await runJob(job.get())) throw SecretStoreException("secret store did not answer");
  // A missing entry is a normal answer and gives none; every other error throws.
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) {
    throw SecretStoreException("reading a secret failed: " + job->errorString().toStdString());
  }
  co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::writeSecret(QString name, QString value) {
  JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service_));
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(name);
  job->setTextData(value);
  if (!co_await runJob(job.get())) throw SecretStoreException("secret store did not answer");
  if (job->error() != QKeychain::NoError) {
    throw SecretStoreException("writing a secret failed: " + job->errorString().toStdString());
  }
}

}  // namespace orvane
