#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QThread>

namespace orvane::bench {

// A poster-sized PNG of its own colours for each `i`.
inline QByteArray posterPng(int i) {
  QImage image(300, 450, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((i * 23) % 360, 150, 180));
  QPainter p(&image);
  p.fillRect(QRect(40, 60, 220, 220), QColor::fromHsv((i * 23 + 120) % 360, 200, 90));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An image server on 127.0.0.1 in its own thread: every address "/p/<n>" gets one of `distinct`
// pictures, so that each address is a fetch of its own.
class PictureServer {
 public:
  explicit PictureServer(int distinct = 64) {
    for (int i = 0; i < distinct; ++i) pictures_.append(posterPng(i));
    anchor_.moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        &anchor_,
        [this] {
          server_ = new QHttpServer();
          const QList<QByteArray> pictures = pictures_;
          server_->route(QStringLiteral("/p/<arg>"), [pictures](int i) {
            return QHttpServerResponse("image/png", pictures[i % pictures.size()]);
          });
          port_ = server_->listen(QHostAddress::LocalHost, 0);
        },
        Qt::BlockingQueuedConnection);
  }
  ~PictureServer() {
    QMetaObject::invokeMethod(
        &anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  QString url(int i) const { return QStringLiteral("%1/p/%2").arg(base()).arg(i); }

 private:
  QList<QByteArray> pictures_;
  QThread thread_;
  QObject anchor_;
  QHttpServer* server_ = nullptr;
  quint16 port_ = 0;
};

}  // namespace orvane::bench
