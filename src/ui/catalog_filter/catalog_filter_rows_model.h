#pragma once

#include "ui/catalog_filter/catalog_filter_section.h"

#include <QAbstractListModel>
#include <QList>

namespace orvane {

// The lines of the filter sheet as a list model, for a view with CatalogFilterRowDelegate. Only
// choice rows are enabled and selectable, so keyboard movement skips labels and loading lines.
class CatalogFilterRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // CatalogFilterRow::Kind as int
    SelectedRole,
    NestedRole,
    ExpandableRole,
    ExpandedRole,
    ScrollTargetRole,
  };

  using QAbstractListModel::QAbstractListModel;

  void setRows(QList<CatalogFilterRow> rows);
  const QList<CatalogFilterRow>& rows() const { return rows_; }
  // The selected row of the flat or primary section; invalid when there is none.
  QModelIndex scrollTarget() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<CatalogFilterRow> rows_;
};

}  // namespace orvane
