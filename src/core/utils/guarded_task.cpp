#include "core/utils/guarded_task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <string_view>

#include "core/errors/app_exception.h"
#include "core/utils/log.h"

namespace orvane {

namespace {

QCoro::Task<void> runReporting(QCoro::Task<void> task, const char* what, const char* file,
                               int line) {
  try {
    co_await std::move(task);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    // The owner went away: the rest of the task had nothing left to do.
    if (isOwnerGone(failure)) co_return;
    const QString name = what ? QString::fromUtf8(what)
                              : QStringLiteral("the task started at %1:%2")
                                    .arg(QFileInfo(QString::fromUtf8(file)).fileName())
                                    .arg(line);
    qCWarning(layerCategoryOf(file), "%s failed: %s", qUtf8Printable(name),
              qUtf8Printable(failureText(failure)));
  }
}

struct LayerCategory {
  const char* folder;
  LogCategory category;
};

constexpr LayerCategory kLayerCategories[] = {
    {"core", lcCore},       {"models", lcCore},     {"catalog", lcCore}, {"storage", lcStorage},
    {"backend", lcBackend}, {"data", lcPanel},      {"state", lcState},  {"engine", lcPlayer},
    {"player", lcPlayer},   {"services", lcPortal}, {"ui", lcUi},        {"features", lcFeatures},
    {"app", lcApp},         {"runner", lcApp},
};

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
    // Any other failure is a real one, for the caller to report.
  }
  return false;
}

LogCategory layerCategoryOf(const char* file) {
  const std::string_view path(file ? file : "");
  // Sources sit in src/<layer>/, headers are also seen through the build's layers/<layer>/.
  for (const std::string_view root : {"src/", "layers/"}) {
    const std::size_t at = path.rfind(root);
    if (at == std::string_view::npos || (at > 0 && path[at - 1] != '/')) continue;
    const std::string_view rest = path.substr(at + root.size());
    const std::string_view folder = rest.substr(0, rest.find('/'));
    for (const LayerCategory& layer : kLayerCategories)
      if (folder == layer.folder) return layer.category;
  }
  return lcCore;
}

void fireAndForget(QCoro::Task<void> task, const char* what, const char* file, int line) {
  // The wrapper runs on by itself; QCoro frees it once it has finished.
  auto running = runReporting(std::move(task), what, file, line);
}

}  // namespace orvane
