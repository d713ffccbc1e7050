/*
 * Exposes a MediaItem list as list-model rows, either directly or through a list of positions that
 * picks and orders entries. Each setItems call resets the model so views re-read everything.
 * item() maps a row through sourceIndex, and rowOf, data and marksChanged all read through that
 * mapping.
 */
#include "ui/catalog_view/catalog_list_model.h"

namespace orvane {

CatalogListModel::CatalogListModel(QObject* parent) : QAbstractListModel(parent) {}

void CatalogListModel::setItems(QList<MediaItem> items) {
  beginResetModel();
  items_ = std::move(items);
  // Clearing the selection makes each row map straight to the item at the same index.
  positions_ = {};
  picked_ = false;
  endResetModel();
}

void CatalogListModel::setItems(QList<MediaItem> items, QList<int> positions) {
  const qsizetype size = items.size();
  bool valid = true;
  for (int p : std::as_const(positions)) valid = valid && p >= 0 && p < size;
  if (!valid) {
    // A stale position would read past the list: keep only those inside it.
    QList<int> kept;
    kept.reserve(positions.size());
    for (int p : std::as_const(positions))
      if (p >= 0 && p < size) kept.append(p);
    positions = std::move(kept);
  }
  beginResetModel();
  items_ = std::move(items);
  positions_ = std::move(positions);
  // Set even for an empty positions list, so an empty pick shows no rows rather than the whole
  // list.
  picked_ = true;
  endResetModel();
}

const MediaItem& CatalogListModel::item(int row) const { return items_[sourceIndex(row)]; }

int CatalogListModel::rowOf(const QString& id) const {
  const int rows = rowCount();
  // A linear scan over the rows, so its cost grows with the number shown.
  for (int row = 0; row < rows; ++row)
    if (item(row).id == id) return row;
  return -1;
}

void CatalogListModel::marksChanged() {
  const int rows = rowCount();
  // One signal spanning every row; an empty model sends none, as index(-1) would be invalid.
  if (rows > 0) Q_EMIT dataChanged(index(0), index(rows - 1));
}

int CatalogListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return int(picked_ ? positions_.size() : items_.size());
}

QVariant CatalogListModel::data(const QModelIndex& index, int role) const {
  // Guards against stale indexes held across a reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const MediaItem& entry = item(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return entry.name;
    case ItemIdRole:
      return entry.id;
    default:
      return {};
  }
}

QHash<int, QByteArray> CatalogListModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(ItemIdRole, "itemId");
  return names;
}

}  // namespace orvane
