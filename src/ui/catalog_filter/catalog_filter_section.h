#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The choices of a catalogue page's filter control, and what the bar and the sheet make of them;
// widget-free.
namespace orvane {

// One group of mutually exclusive choices, as the page gives it.
struct CatalogFilterSection {
  QString title;
  QStringList options;              // distinct texts, in display order
  std::optional<QString> selected;  // absent or empty: the all choice
  QString allLabel;
  std::function<void(const std::optional<QString>&)> onSelect;  // none: the all choice
  bool includeAll = false;
  bool loading = false;
  std::optional<QString> loadingLabel;

  // The choices as shown: none (the all choice) first when includeAll, then the options.
  QList<std::optional<QString>> items() const;
  // The current choice for the bar: `selected` when present and not empty, else allLabel.
  QString summary() const;
  // Still computing its options and none to show yet.
  bool isWaiting() const;
  // An absent `selected` marks the all entry; an empty one marks no entry.
  bool isSelected(const std::optional<QString>& entry) const;
};

// The page's current sections, asked afresh on every build.
using CatalogFilterSections = std::function<QList<CatalogFilterSection>()>;

enum class CatalogFilterBarMode {
  hidden,   // no section has options and none is loading: the bar takes no room
  waiting,  // a section is waiting: the bar shows a loading text and does nothing when tapped
  summary,  // the current choices; a tap opens the sheet
};

struct CatalogFilterBarState {
  CatalogFilterBarMode mode = CatalogFilterBarMode::hidden;
  QString text;
};

CatalogFilterBarState catalogFilterBarState(const QString& title,
                                            const QList<CatalogFilterSection>& sections);

// One line of the sheet's content.
struct CatalogFilterRow {
  enum class Kind {
    label,    // the flat or primary section's title, upper case
    heading,  // a sub-section's title, upper case (only with two or more sub-sections)
    loading,  // a waiting section's loading text
    choice,   // an entry to choose
  };
  Kind kind = Kind::choice;
  QString text;
  int section = 0;               // index into the sections
  std::optional<QString> entry;  // a choice's entry; none for the all choice
  bool selected = false;
  bool nested = false;      // under the chosen primary entry
  bool expandable = false;  // a primary entry, which opens its sub-sections
  bool expanded = false;
  bool closes = false;        // choosing it closes the sheet
  bool scrollTarget = false;  // the selected row of the flat or primary section
};

// One section: its entries, each closing the sheet. Two or more: the first is the primary one,
// whose entries open the others (its sub-sections) under the selected entry.
QList<CatalogFilterRow> catalogFilterRows(const QList<CatalogFilterSection>& sections);

// Applies a choice through its section and asks the page again; true when the sheet closes: it
// was asked to, or the page's answer leaves fewer than two sections or no sub-section options.
bool applyCatalogFilterChoice(const CatalogFilterSection& section,
                              const std::optional<QString>& entry, bool closeRequest,
                              const CatalogFilterSections& sections);

// The scroll offset that puts a row's top edge at the top of the visible area, clamped to the
// scroll range; none while the content does not scroll (the sheet tries again later).
std::optional<int> catalogFilterScrollOffset(int current, int rowTop, int viewTop, int maxOffset);

}  // namespace orvane
