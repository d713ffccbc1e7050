/*
 * Queues notices until taken: raise appends and signals, takePending swaps the queue out, leaving
 * it empty.
 */
#include "storage/storage_notices.h"

namespace orvane {

void StorageNotices::raise(Notice notice) {
  pending_.append(std::move(notice));
  Q_EMIT raised();
}

QList<StorageNotices::Notice> StorageNotices::takePending() {
  QList<Notice> taken;
  taken.swap(pending_);
  return taken;
}

}  // namespace orvane
