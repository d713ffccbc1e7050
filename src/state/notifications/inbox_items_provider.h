#pragma once

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <boost/json/object.hpp>

#include <vector>

#include "core/utils/l10n.h"
#include "data/notifications/inbox_item.h"

namespace orvane {

class BoolSettingController;
class CatalogController;
class HistoryController;
class InboxAckController;
class LocaleController;
class LockedCategoriesController;
class PlaylistAlertController;
class RemoteAppConfigProvider;

// The notifications inbox, worked out again from its sources whenever one of them changes:
// the changelog, the remote configuration, the community alert and the history, in the current
// language, with the read and dismissed state. Announces the list only when it changed.
// Every object of Inputs must outlive this object.
class InboxItemsProvider : public QObject {
  Q_OBJECT
 public:
  struct Inputs {
    InboxAckController& ack;
    HistoryController& history;
    PlaylistAlertController& alerts;
    RemoteAppConfigProvider& remoteConfig;
    LocaleController& locale;
    I18nMaps translations;
    BoolSettingController& hideAdult;
    BoolSettingController& lockAdult;
    LockedCategoriesController& lockedCategories;
    CatalogController& catalog;
    std::vector<boost::json::object> changelog;  // loadChangelogEntries()
    qint64 appBuild = 0;                         // 0 while unknown
  };

  explicit InboxItemsProvider(Inputs inputs, QObject* parent = nullptr);

  const QList<InboxItem>& state() const { return state_; }

 Q_SIGNALS:
  void itemsChanged();

 private:
  void rebuild();

  Inputs in_;
  QList<InboxItem> state_;
};

// How many items of the inbox are unread (the home hub's badge). `items` must outlive it.
class InboxUnreadProvider : public QObject {
  Q_OBJECT
 public:
  explicit InboxUnreadProvider(InboxItemsProvider& items, QObject* parent = nullptr);

  int state() const { return state_; }

 Q_SIGNALS:
  void unreadChanged();

 private:
  void recount();

  InboxItemsProvider& items_;
  int state_ = 0;
};

}  // namespace orvane
