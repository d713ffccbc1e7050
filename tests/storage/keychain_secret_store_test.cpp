#include "storage/keychain_secret_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "run_task.h"

using namespace orvane;
using namespace std::chrono_literals;
using testkit::runTask;

namespace {

// A read job that nobody starts: only the test answers it, as the OS store would.
QKeychain::ReadPasswordJob* unstartedJob() {
  auto* job = new QKeychain::ReadPasswordJob(QStringLiteral("OrvaneTest"));
  job->setAutoDelete(true);
  job->setKey(QStringLiteral("k"));
  return job;
}

}  // namespace

// The OS store keeps a pointer to its job until it answers, which can be long after the app gave
// up waiting (a keyring's password prompt answered late): the job must still be there then, and
// free itself afterwards.
TEST(KeychainJobWait, AJobAnsweringAfterTheWaitGaveUpIsStillThereAndThenFreesItself) {
  QKeychain::ReadPasswordJob* job = unstartedJob();
  const QPointer<QKeychain::Job> alive(job);
  EXPECT_FALSE(runTask(awaitKeychainJob(job, 20ms)).has_value());
  testkit::spin(20);
  ASSERT_FALSE(alive.isNull());
  job->emitFinishedWithError(QKeychain::AccessDenied, QStringLiteral("answered late"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(KeychainJobWait, AnAnswerInTimeIsReadAsItComes) {
  QKeychain::ReadPasswordJob* job = unstartedJob();
  const QPointer<QKeychain::Job> alive(job);
  QTimer::singleShot(5, job, [job] {
    job->emitFinishedWithError(QKeychain::EntryNotFound, QStringLiteral("no such entry"));
  });
  const std::optional<KeychainAnswer> answer = runTask(awaitKeychainJob(job, 10s));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->error, QKeychain::EntryNotFound);
  EXPECT_EQ(answer->errorString, QStringLiteral("no such entry"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}
