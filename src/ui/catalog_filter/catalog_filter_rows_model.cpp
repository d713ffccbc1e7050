/*
 * Holds the filter sheet's rows in a flat list and exposes each row field through its own role.
 * setRows replaces the whole list inside a model reset, so views drop any index they held from
 * before.
 */
#include "ui/catalog_filter/catalog_filter_rows_model.h"

namespace orvane {

void CatalogFilterRowsModel::setRows(QList<CatalogFilterRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

QModelIndex CatalogFilterRowsModel::scrollTarget() const {
  for (int i = 0; i < rows_.size(); ++i) {
    // The first flagged row wins, and an invalid index means no row is flagged.
    if (rows_[i].scrollTarget) return index(i);
  }
  return {};
}

int CatalogFilterRowsModel::rowCount(const QModelIndex& parent) const {
  // As a flat list, any valid parent has no children.
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CatalogFilterRowsModel::data(const QModelIndex& index, int role) const {
  // Out-of-range indexes and child indexes get an empty variant.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const CatalogFilterRow& row = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return row.text;
    case KindRole:
      return int(row.kind);
    case SelectedRole:
      return row.selected;
    case NestedRole:
      return row.nested;
    case ExpandableRole:
      return row.expandable;
    case ExpandedRole:
      return row.expanded;
    case ScrollTargetRole:
      return row.scrollTarget;
    default:
      return {};
  }
}

Qt::ItemFlags CatalogFilterRowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= rows_.size()) return Qt::NoItemFlags;
  // Label and loading rows get no flags, so they can be neither selected nor given focus.
  if (rows_[index.row()].kind != CatalogFilterRow::Kind::choice) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace orvane
