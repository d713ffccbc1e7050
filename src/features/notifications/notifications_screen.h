#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "features/history/watch_resume.h"
#include "data/notifications/inbox_item.h"

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class FocusableTile;
class InboxAckController;
class InboxItemsProvider;
class L10nProvider;

// The notifications page at "/notifications": the inbox in its order, each item a tile that
// opens what it points to (a resume item plays, a store item opens its link in the browser, a
// playlist item goes to live TV). Everything shown is marked read one frame later, and a list
// that changes while the page is open is marked read at once. Resume items can be dismissed by
// dragging them towards the start edge, by Delete, or by the secondary action.
class NotificationsScreen : public QWidget {
  Q_OBJECT
 public:
  struct Deps {
    L10nProvider& l10n;
    InboxItemsProvider& items;
    InboxAckController& ack;
    WatchResumeDeps resume;  // gate, hide-adult setting, router
    // Opens a link outside the app; the system's browser when none is given.
    std::function<bool(const QUrl&)> openUrl;
  };

  // How long the unread marks stay before everything shown is marked read: one frame.
  static constexpr int kFrameMs = 16;
  static constexpr double kDragDismissShare = 0.35;

  explicit NotificationsScreen(Deps deps, QWidget* parent = nullptr);

  QList<FocusableTile*> tiles() const { return tiles_; }
  QWidget* emptyView() const { return empty_; }
  QString subtitle() const { return subtitle_; }

  QCoro::Task<void> open(InboxItem item);
  QCoro::Task<void> dismiss(InboxItem item);

  // Whether a store item's link may be opened: a web link (http or https) with a host.
  static bool isOpenableLink(const QString& link);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void markShownRead();
  // Dismisses on the next turn of the event loop, after the event that asked for it.
  void dismissSoon(const InboxItem& item);

  Deps deps_;
  QVBoxLayout* page_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  QList<FocusableTile*> tiles_;
  QList<InboxItem> shown_;
  QString subtitle_;
  bool focusedOnce_ = false;

  // A pointer drag on a resume tile.
  QWidget* dragRow_ = nullptr;
  QPointF pressPos_;
  bool dragging_ = false;
};

}  // namespace orvane
