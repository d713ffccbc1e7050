#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/layout/tv_browse_metrics.h"

class QVariantAnimation;
class QVBoxLayout;

namespace orvane {

class FocusableTile;

// The left rail of the TV-style browse: a header with a back button, title and count line, then
// the countries (or categories) with the selected one expanded over its packs, or a flat list of
// packs. It keeps no selection: it shows the one it is given and reports choices. While the
// owner's data is built it shows a pulsing loading panel instead of the list.
class TvCountryRail : public QWidget {
  Q_OBJECT

 public:
  using Choice = std::function<void(std::optional<QString>)>;
  // How a country or pack is drawn; the value itself is what a choice reports.
  using LabelOf = std::function<QString(const QString&)>;

  struct Params {
    TvBrowseMetrics metrics;
    QString title;
    QString subtitle;
    QString countriesLabel;
    QList<QString> countries;
    QList<QString> packs;
    std::optional<QString> selectedCountry;
    std::optional<QString> selectedPack;
    Choice onCountrySelected;
    Choice onPackSelected;
    std::function<void()> onBack;
    bool showAllCountries = false;
    bool showAllPacks = false;
    QString allLabel;
    QString packsLabel;
    bool packsOnly = false;
    bool loading = false;
    QString loadingTitle;
    QString loadingSubtitle;
    QString backTooltip;
    LabelOf labelOf;  // empty: drawn as they are
  };

  // One entry of the list as the rail shows it.
  struct Entry {
    enum class Kind { section, chip };
    Kind kind = Kind::chip;
    QString label;
    bool selected = false;
    bool nested = false;
    bool expanded = false;
    bool expandable = false;
    // What activating it reports: a country (or none) or a pack (or none).
    bool isCountry = false;
    std::optional<QString> value;
  };
  static QList<Entry> entriesOf(const Params& params);

  explicit TvCountryRail(Params params, QWidget* parent = nullptr);

  QList<FocusableTile*> chipTiles() const { return chips_; }
  bool showsLoading() const { return loadingPanel_ != nullptr; }
  FocusableTile* backTile() const { return back_; }

 private:
  QList<FocusableTile*> chips_;
  QWidget* loadingPanel_ = nullptr;
  FocusableTile* back_ = nullptr;
};

// The line between a TV browse page's rail and its pane, in a box that keeps it `gap` clear of
// the top and bottom (a page whose metrics change sets the box's margins again).
QVBoxLayout* tvRailDivider(QWidget* parent, double gap);

// The movie and series layout: the rail at the left fed with the categories (grouped with packs
// nested under the selected category, or flat), a divider, and the pane with the headline and a
// search button, the grid and a footer.
class PosterTvBrowse : public QWidget {
  Q_OBJECT

 public:
  // The fixed texts the rail shows, already translated.
  struct Texts {
    QString categories;
    QString byPack;
    QString all;
    QString railLoading;
    QString search;
    QString back;
  };

  struct Params {
    Texts texts;
    QString title;
    QString subtitle;
    QString headline;
    QList<QString> categories;
    std::optional<QString> selectedCategory;
    TvCountryRail::Choice onCategorySelected;
    QList<QString> packs;
    std::optional<QString> selectedPack;
    TvCountryRail::Choice onPackSelected;  // may be empty
    TvCountryRail::LabelOf labelOf;        // how a category or pack is drawn
    bool hasPacks = false;
    std::function<void()> onBack;
    std::function<void()> onSearch;
    QString footerHint;
    QString footerLabel;
    QWidget* grid = nullptr;  // taken over
    bool loading = false;
    QString loadingSubtitle;
  };

  // The rail's parameters for a page of `metrics`.
  static TvCountryRail::Params railParams(const Params& params, const TvBrowseMetrics& metrics);

  explicit PosterTvBrowse(Params params, QWidget* parent = nullptr);
  TvCountryRail* rail() const { return rail_; }

 private:
  TvCountryRail* rail_ = nullptr;
};

}  // namespace orvane
