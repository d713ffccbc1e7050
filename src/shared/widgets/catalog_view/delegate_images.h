#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include <deque>
#include <optional>

namespace orvane {

// The pictures a catalogue delegate paints, from the app's image loader: a picture in the memory
// cache is painted at once; one that is not is asked for once and the view repaints when it
// arrives. Only the latest requests are kept: when the viewer scrolls past, the oldest requests
// are dropped so that the pictures on screen come first.
class DelegateImages : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxPending = 48;

  void attach(QWidget* viewport) { viewport_ = viewport; }
  // The picture of `url` decoded for `box`, or none while it loads or when it failed.
  std::optional<QImage> get(const QString& url, QSize box);
  int pending() const { return int(pending_.size()); }

 private:
  QPointer<QWidget> viewport_;
  std::deque<QString> pending_;  // keys, oldest first
  QHash<QString, QString> urlOf_;
  QSet<QString> failed_;
};

}  // namespace orvane
