#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace orvane {

// The pictures a catalogue delegate paints, from the app's image loader: a picture in the memory
// cache is painted at once; one that is not is queued, and when it arrives only the rows that
// asked for it are repainted (a page of a grid gets its pictures a few at a time, and each
// arrival must not cost a repaint of the whole page). Requests start outside the paint, a few at
// a time and newest first, so that a page scrolled to gets its pictures before the pages
// scrolled past; a queue that grows past its bound forgets its oldest entries.
class DelegateImages : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxQueued = 64;
  static constexpr int kMaxInFlight = 6;

  using RepaintRow = std::function<void(int row)>;

  // How the view repaints a row whose picture arrived.
  void attach(RepaintRow repaintRow) { repaintRow_ = std::move(repaintRow); }
  // The picture of `url` decoded for `box`, for the card of `row`; none while it loads or when
  // it failed.
  std::optional<QImage> get(const QString& url, QSize box, int row);
  int queued() const { return int(queue_.size()); }

 private:
  struct Wanted {
    QString key;
    QString url;
    QSize box;
  };
  void schedulePump();
  void pump();

  RepaintRow repaintRow_;
  std::deque<Wanted> queue_;          // oldest first
  QHash<QString, QList<int>> rows_;   // queued or in flight: the rows that show it
  QSet<QString> failed_;
  int inFlight_ = 0;
  bool pumpScheduled_ = false;
};

}  // namespace orvane
