#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

#include "storage/storage_notices.h"
#include "core/utils/l10n.h"

class QWidget;

namespace orvane {

class Clock;
class L10nProvider;

// Tells the viewer, at the bottom of the app's window, what local storage raised: a change that
// could not be saved and why, a catalogue kept for this run only, a damaged file set aside. The
// report of a damaged file stays until it is dismissed and is told once; the others go by
// themselves, and the same text is not repeated while a failure keeps coming back. Nothing is
// shown while the start-up cover is up. Lives as a child of the window's root.
class StorageNoticePresenter : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kQuietRepeat{20};

  StorageNoticePresenter(QWidget* root, StorageNotices& notices, L10nProvider& l10n,
                         Clock& clock);

  // The words for a notice, from the translation tables.
  static QString textOf(const StorageNotices::Notice& notice, const L10n& l10n);

 private:
  void showPending();

  QPointer<QWidget> root_;
  StorageNotices& notices_;
  L10nProvider& l10n_;
  Clock& clock_;
  std::optional<StorageNotices::Notice> deferred_;
  QString lastText_;
  std::optional<std::chrono::microseconds> lastShownAt_;
};

}  // namespace orvane
