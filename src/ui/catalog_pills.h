#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace orvane {

class FocusableTile;

// A season or folder chip: the label in a box of at most 180 px, in the accent when selected.
class CategoryChip : public QWidget {
  Q_OBJECT

 public:
  CategoryChip(const QString& label, bool selected, std::function<void()> onTap,
               QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  FocusableTile* tile() const { return tile_; }

 private:
  bool selected_;
  FocusableTile* tile_ = nullptr;
};

// A titled horizontal row of selectable pills, with an optional "all" pill first. No facets
// show nothing (or, while loading, one spinner line).
class CatalogFacetStrip : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString title;
    QList<QString> facets;
    std::optional<QString> selected;
    QString allLabel;
    std::function<void(std::optional<QString>)> onSelected;
    bool showAll = false;
    bool loading = false;
    std::optional<QString> loadingLabel;
  };

  explicit CatalogFacetStrip(Params params, QWidget* parent = nullptr);

  // The pills in order: key ("__all__" for the all pill, else the facet) and whether selected.
  struct Pill {
    QString key;
    QString label;
    bool selected;
  };
  static QList<Pill> pillsOf(const Params& params);
  QList<FocusableTile*> pillTiles() const { return tiles_; }
  bool showsSpinner() const { return spinner_; }

 private:
  QList<FocusableTile*> tiles_;
  bool spinner_ = false;
};

}  // namespace orvane
