/*
 * Holds and releases a ScreenSaver inhibit through D-Bus calls that never wait on the thread. hold
 * sends Inhibit and keeps the returned cookie; release sends UnInhibit with that cookie without
 * waiting for an answer. holding_ and releaseWanted_ cover a release that arrives while Inhibit is
 * still pending: the late cookie is given back instead of kept. The destructor gives back any
 * cookie still held.
 */
#include "player/screen_keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <QCoroSignal>

#include "core/utils/guarded_task.h"

namespace orvane {

namespace {

// The service name doubles as the interface name of the call.
QDBusMessage screenSaverCall(const char* method) {
  return QDBusMessage::createMethodCall(
      QString::fromLatin1(ScreenKeepAwake::kService), QString::fromLatin1(ScreenKeepAwake::kPath),
      QString::fromLatin1(ScreenKeepAwake::kService), QString::fromLatin1(method));
}

// Completes when the call has an answer (or failed); never blocks the thread.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message) {
  QDBusPendingCallWatcher watcher(bus.asyncCall(message));
  // A call that has already finished would not emit finished again, so it is not awaited.
  if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
  co_return watcher.reply();
}

void sendUninhibit(QDBusConnection& bus, uint cookie) {
  QDBusMessage message = screenSaverCall("UnInhibit");
  message << cookie;
  // NoBlock sends without waiting for the answer, and the reply is ignored.
  bus.call(message, QDBus::NoBlock);
}

}  // namespace

ScreenKeepAwake::ScreenKeepAwake(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

ScreenKeepAwake::~ScreenKeepAwake() {
  if (cookie_ && bus_.isConnected()) sendUninhibit(bus_, *cookie_);
}

QCoro::Task<void> ScreenKeepAwake::hold() {
  // A hold made while an Inhibit is pending cancels an earlier release, so that pending call keeps
  // its cookie.
  releaseWanted_ = false;
  // At most one Inhibit is in flight, and none is sent while a cookie is held.
  if (cookie_ || holding_ || !bus_.isConnected()) co_return;
  holding_ = true;
  QDBusMessage message = screenSaverCall("Inhibit");
  message << QStringLiteral("Orvane") << QStringLiteral("Playing video");
  const QDBusConnection bus = bus_;
  QCoro::Task<QDBusMessage> asking = callAsync(bus, message);
  const QDBusMessage reply = co_await guarded(this, std::move(asking));
  holding_ = false;
  // A failed call or a reply with no arguments leaves nothing held.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return;
  const uint cookie = reply.arguments().first().toUInt();
  if (releaseWanted_) {
    // Released while the request was on its way: give the new one back at once.
    releaseWanted_ = false;
    sendUninhibit(bus_, cookie);
    co_return;
  }
  cookie_ = cookie;
}

QCoro::Task<void> ScreenKeepAwake::release() {
  if (holding_) releaseWanted_ = true;
  if (!cookie_) co_return;
  const uint cookie = *std::exchange(cookie_, std::nullopt);
  if (bus_.isConnected()) sendUninhibit(bus_, cookie);
  co_return;
}

}  // namespace orvane
