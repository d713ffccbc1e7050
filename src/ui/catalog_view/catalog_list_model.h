#pragma once

#include <QAbstractListModel>
#include <QList>

#include "models/media_item.h"

namespace orvane {

// The rows of a catalogue view over a catalogue's own list of items. The list is implicitly
// shared with whoever holds it (the catalogue snapshot, a browse index): handing it over copies
// no entry, and a row is only read when it is painted. A second, optional list of positions
// picks and orders a part of it (a category, a search result) just as cheaply. UI thread only.
class CatalogListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    ItemIdRole = Qt::UserRole + 1,  // MediaItem::id
  };

  explicit CatalogListModel(QObject* parent = nullptr);

  // Every entry of `items`, in its order.
  void setItems(QList<MediaItem> items);
  // The entries of `items` at `positions`, in that order; positions outside the list are left out.
  void setItems(QList<MediaItem> items, QList<int> positions);

  const QList<MediaItem>& items() const { return items_; }
  // The entry shown in `row` (0 <= row < rowCount()).
  const MediaItem& item(int row) const;
  // The first row showing the entry with this id, or -1.
  int rowOf(const QString& id) const;
  // Tells the views that how rows look has changed (a favourite, the playing channel, a lock)
  // while the rows themselves stay: they repaint what they show, nothing is rebuilt.
  void marksChanged();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  int sourceIndex(int row) const { return picked_ ? positions_[row] : row; }

  QList<MediaItem> items_;
  QList<int> positions_;
  bool picked_ = false;  // positions_ choose the rows, even when empty
};

}  // namespace orvane
