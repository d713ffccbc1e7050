#include "storage/keychain_secret_store.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace orvane {

namespace {

constexpr std::chrono::seconds kJobTimeout{20};

// The first of the job's answer and the time-out, kept apart from the job so that either may
// come after the other, or after the waiter has gone on.
class JobWait {
 public:
  JobWait(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    const std::shared_ptr<State> state = state_;
    QObject::connect(job, &QKeychain::Job::finished, job, [state](QKeychain::Job* done) {
      KeychainAnswer answer;
      answer.error = done->error();
      answer.errorString = done->errorString();
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
        answer.text = read->textData();
      settle(state, std::move(answer));
    });
    // Not tied to the job: the time-out must come even if the job is never heard of again.
    state->timer.setSingleShot(true);
    state->timer.setTimerType(Qt::PreciseTimer);
    const std::weak_ptr<State> weak = state;
    QObject::connect(&state->timer, &QTimer::timeout, [weak] {
      if (const std::shared_ptr<State> alive = weak.lock()) settle(alive, std::nullopt);
    });
    state->timer.start(timeout);
  }

  bool await_ready() const noexcept { return state_->settled; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { state_->waiter = waiter; }
  std::optional<KeychainAnswer> await_resume() const { return state_->answer; }

 private:
  struct State {
    QTimer timer;
    bool settled = false;
    std::optional<KeychainAnswer> answer;
    std::coroutine_handle<> waiter;
  };

  static void settle(const std::shared_ptr<State>& state, std::optional<KeychainAnswer> answer) {
    if (state->settled) return;
    state->settled = true;
    state->timer.stop();
    state->answer = std::move(answer);
    // Resumed on the next turn, never inside the job's own signal.
    if (const auto waiter = state->waiter) {
      state->waiter = {};
      QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Starts a job that frees itself once it answers, and waits for its answer.
QCoro::Task<KeychainAnswer> runJob(QKeychain::Job* job) {
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->start();
  const std::optional<KeychainAnswer> answer = co_await awaitKeychainJob(job, kJobTimeout);
  if (!answer) throw SecretStoreException("secret store did not answer");
  co_return *answer;
}

}  // namespace

QCoro::Task<std::optional<KeychainAnswer>> awaitKeychainJob(QKeychain::Job* job,
                                                            std::chrono::milliseconds timeout) {
  const std::optional<KeychainAnswer> answer = co_await JobWait(job, timeout);
  co_return answer;
}

KeychainSecretStore::KeychainSecretStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString name) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(name);
  const KeychainAnswer answer = co_await runJob(job);
  if (answer.error == QKeychain::EntryNotFound) co_return std::nullopt;
  if (answer.error != QKeychain::NoError) {
    throw SecretStoreException("reading a secret failed: " + answer.errorString.toStdString());
  }
  co_return answer.text;
}

QCoro::Task<void> KeychainSecretStore::writeSecret(QString name, QString value) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(name);
  job->setTextData(value);
  const KeychainAnswer answer = co_await runJob(job);
  if (answer.error != QKeychain::NoError) {
    throw SecretStoreException("writing a secret failed: " + answer.errorString.toStdString());
  }
}

}  // namespace orvane
