#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/catalog/media_lock.h"
#include "shared/models/media_item.h"

class QWidget;

namespace orvane {

class AppScope;

// Below, `context` is the calling screen: once it is gone the flow stops without touching it.
// Dialogs and notices are drawn over its window.

// Whether the entry is locked now, from the lock settings, the catalogue and the session unlock.
bool isMediaLockedFromRef(AppScope& scope, const MediaItem& item);

// True when the entry may open: at once when it is not locked, else after the right PIN.
QCoro::Task<bool> ensureContentUnlocked(QWidget* context, AppScope& scope, MediaItem item);

// Asks for the parental PIN (having one set first when none is stored). The right PIN sets the
// session unlock and gives true.
QCoro::Task<bool> askParentalPin(QWidget* context, AppScope& scope);

// Has the viewer choose a PIN; stores it trimmed and gives it, or none when cancelled or blank.
QCoro::Task<std::optional<QString>> promptNewParentalPin(QWidget* context, AppScope& scope);

// Puts the session unlock back to false when it goes out of scope, on every way out of an opener
// (content reached, closed, screen gone), so locked content never stays open afterwards.
class SessionUnlockReset {
 public:
  explicit SessionUnlockReset(AppScope& scope);
  ~SessionUnlockReset();
  SessionUnlockReset(const SessionUnlockReset&) = delete;
  SessionUnlockReset& operator=(const SessionUnlockReset&) = delete;

 private:
  QPointer<AppScope> scope_;
};

}  // namespace orvane
