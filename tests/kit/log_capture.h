#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvane::testkit {

// Collects what the app writes to the log, with each line's category, while it lives.
class LogCapture {
 public:
  LogCapture() : previous_(qInstallMessageHandler(&LogCapture::collect)) { current() = this; }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const QStringList& lines() const { return lines_; }
  QString text() const { return lines_.join(u'\n'); }
  // The same lines as the app's message format writes them (installLogFormat), time and all.
  const QStringList& formattedLines() const { return formatted_; }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (LogCapture* self = current()) {
      self->lines_.append(QString::fromUtf8(context.category ? context.category : "") + u": " +
                          message);
      self->formatted_.append(qFormatLogMessage(type, context, message));
    }
  }

  QtMessageHandler previous_;
  QStringList lines_;
  QStringList formatted_;
};

}  // namespace orvane::testkit
