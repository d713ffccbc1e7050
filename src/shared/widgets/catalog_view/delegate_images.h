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
// cache is painted at once; one that is not is queued and the view repaints when it arrives.
// Requests start outside the paint, a few at a time and newest first, so that a page scrolled to
// gets its pictures before the pages scrolled past; a queue that grows past its bound forgets its
// oldest entries.
class DelegateImages : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxQueued = 64;
  static constexpr int kMaxInFlight = 6;

  void attach(QWidget* viewport) { viewport_ = viewport; }
  // The picture of `url` decoded for `box`, or none while it loads or when it failed.
  std::optional<QImage> get(const QString& url, QSize box);
  int queued() const { return int(queue_.size()); }

 private:
  struct Wanted {
    QString key;
    QString url;
    QSize box;
  };
  void schedulePump();
  void pump();

  QPointer<QWidget> viewport_;
  std::deque<Wanted> queue_;  // oldest first
  QSet<QString> known_;       // queued or in flight
  QSet<QString> failed_;
  int inFlight_ = 0;
  bool pumpScheduled_ = false;
};

}  // namespace orvane
