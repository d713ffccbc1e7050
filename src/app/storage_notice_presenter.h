#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "storage/storage_notices.h"
#include "core/utils/l10n.h"

class QWidget;

namespace orvane {

class L10nProvider;

// Tells the viewer, at the bottom of the app's window, what local storage raised: a change that
// could not be saved and why, a catalogue kept for this run only, a damaged file set aside. The
// report of a damaged file stays until it is dismissed and is told once; the others go by
// themselves. Every failure is told: failures that come together merge into one notice, and a
// failure that comes back shows its notice again (anew, while it is still up). Nothing is shown
// while the start-up cover is up. Lives as a child of the window's root.
class StorageNoticePresenter : public QObject {
  Q_OBJECT
 public:
  StorageNoticePresenter(QWidget* root, StorageNotices& notices, L10nProvider& l10n);

  // The words for a notice, from the translation tables.
  static QString textOf(const StorageNotices::Notice& notice, const L10n& l10n);

 private:
  void showPending();

  QPointer<QWidget> root_;
  StorageNotices& notices_;
  L10nProvider& l10n_;
  std::optional<StorageNotices::Notice> deferred_;
};

}  // namespace orvane
