#include "core/utils/guarded_task.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/errors/app_exception.h"
#include "core/utils/log.h"

namespace orvane {

namespace {

QCoro::Task<void> runReporting(QCoro::Task<void> task, const char* what) {
  try {
    co_await std::move(task);
  } catch (const OwnerGone&) {
  } catch (const AppException& e) {
    qCWarning(lcCore, "%s failed: %s", what, qUtf8Printable(logSafe(e.message())));
  } catch (const std::exception& e) {
    qCWarning(lcCore, "%s failed: %s", what, qUtf8Printable(logSafe(QString::fromUtf8(e.what()))));
  } catch (...) {
    qCWarning(lcCore, "%s failed", what);
  }
}

}  // namespace

namespace detail {

void resumeSoon(std::coroutine_handle<> waiter) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    waiter.resume();
    return;
  }
  // A posted call, not a timer: a test that drains posted events at its end runs it too.
  QMetaObject::invokeMethod(app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

}  // namespace detail

namespace {

struct PostedTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) const { detail::resumeSoon(waiter); }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> nextTurn(const QObject* owner) {
  const QPointer<const QObject> alive(owner);
  co_await PostedTurn{};
  if (owner && !alive) throw OwnerGone();
}

bool isOwnerGone(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const OwnerGone&) {
    return true;
  } catch (...) {
  }
  return false;
}

void fireAndForget(QCoro::Task<void> task, const char* what) {
  // The wrapper runs on by itself; QCoro frees it once it has finished.
  auto running = runReporting(std::move(task), what);
}

}  // namespace orvane
