/*
 * Builds, from the sections a page hands over, what the filter bar shows and which rows the filter
 * sheet lists. It also applies a choice and works out a scroll offset. catalogFilterBarState picks
 * hidden, waiting or summary. catalogFilterRows flattens the sections into label, heading, loading
 * and choice rows. applyCatalogFilterChoice calls the section's onSelect, then asks the page for
 * its sections again to decide whether the sheet closes. None of these functions keeps state: each
 * reads only the sections passed in on that call.
 */
#include "ui/catalog_filter/catalog_filter_section.h"

#include <algorithm>

namespace orvane {

QList<std::optional<QString>> CatalogFilterSection::items() const {
  QList<std::optional<QString>> out;
  // The extra slot is for the all entry; with includeAll and options {A, B} the result is {none,
  // A, B}.
  out.reserve(options.size() + 1);
  if (includeAll) out.append(std::nullopt);
  for (const QString& option : options) out.append(option);
  return out;
}

QString CatalogFilterSection::summary() const {
  // An empty `selected` counts as the all choice here, so the bar shows allLabel for it.
  return selected && !selected->isEmpty() ? *selected : allLabel;
}

// A section that is loading but already has options is not waiting; its existing options are
// shown.
bool CatalogFilterSection::isWaiting() const { return loading && options.isEmpty(); }

bool CatalogFilterSection::isSelected(const std::optional<QString>& entry) const {
  // Optional equality: an absent `selected` matches only the none entry, and an empty string
  // matches only an option whose text is empty.
  return entry == selected;
}

CatalogFilterBarState catalogFilterBarState(const QString& title,
                                            const QList<CatalogFilterSection>& sections) {
  // Also true for an empty list of sections, which therefore hides the bar.
  const bool nothing = std::all_of(sections.begin(), sections.end(),
                                   [](const auto& s) { return s.options.isEmpty() && !s.loading; });
  if (nothing) return {CatalogFilterBarMode::hidden, {}};
  // Waiting wins over summary as soon as any one section is waiting.
  const bool waiting =
      std::any_of(sections.begin(), sections.end(), [](const auto& s) { return s.isWaiting(); });
  if (waiting) {
    // The first non-empty loadingLabel in section order is used, even when it belongs to a section
    // that is not itself waiting.
    for (const CatalogFilterSection& s : sections) {
      if (s.loadingLabel && !s.loadingLabel->isEmpty()) {
        return {CatalogFilterBarMode::waiting, *s.loadingLabel};
      }
    }
    return {CatalogFilterBarMode::waiting, title};
  }
  QStringList summaries;
  // Every section adds its summary, including one with no options; e.g. "Films" and an all label
  // "All genres" join to "Films · All genres".
  for (const CatalogFilterSection& s : sections) summaries << s.summary();
  return {CatalogFilterBarMode::summary, summaries.join(QStringLiteral(" · "))};
}

namespace {

CatalogFilterRow labelRow(CatalogFilterRow::Kind kind, const CatalogFilterSection& s, int index) {
  CatalogFilterRow row;
  row.kind = kind;
  row.text = s.title.toUpper();
  row.section = index;
  // Only sub-section headings are nested; the primary label sits at the top level.
  row.nested = kind == CatalogFilterRow::Kind::heading;
  return row;
}

CatalogFilterRow loadingRow(const CatalogFilterSection& s, int index, bool nested) {
  CatalogFilterRow row;
  row.kind = CatalogFilterRow::Kind::loading;
  // A section without a loading label gives a loading row with empty text.
  row.text = s.loadingLabel.value_or(QString());
  row.section = index;
  row.nested = nested;
  return row;
}

CatalogFilterRow choiceRow(const CatalogFilterSection& s, int index,
                           const std::optional<QString>& entry) {
  CatalogFilterRow row;
  // The kind stays at its default, choice; the none entry is shown with the section's allLabel.
  row.text = entry ? *entry : s.allLabel;
  row.section = index;
  row.entry = entry;
  row.selected = s.isSelected(entry);
  return row;
}

}  // namespace

QList<CatalogFilterRow> catalogFilterRows(const QList<CatalogFilterSection>& sections) {
  using Kind = CatalogFilterRow::Kind;
  QList<CatalogFilterRow> rows;
  if (sections.isEmpty()) return rows;
  const CatalogFilterSection& primary = sections.first();
  rows.append(labelRow(Kind::label, primary, 0));
  // While the primary section is waiting, the sheet shows only its label and loading text, and no
  // sub-section appears.
  if (primary.isWaiting()) {
    rows.append(loadingRow(primary, 0, false));
    return rows;
  }
  const bool flat = sections.size() == 1;
  for (const std::optional<QString>& entry : primary.items()) {
    CatalogFilterRow row = choiceRow(primary, 0, entry);
    row.closes = flat;
    row.expandable = !flat;
    row.expanded = !flat && row.selected;
    // The selected primary or flat entry is the scroll target in both layouts.
    row.scrollTarget = row.selected;
    rows.append(row);
    // Sub-sections open only under the selected primary entry, so with an empty `selected` and no
    // all entry none of them open. E.g. primary {all, A*, B} with one sub-section {x, y} gives:
    // label, all, A, x, y, B.
    if (flat || !row.selected) continue;
    // Headings appear only with three or more sections, i.e. two or more sub-sections.
    const bool headings = sections.size() > 2;
    for (int i = 1; i < sections.size(); ++i) {
      const CatalogFilterSection& sub = sections.at(i);
      if (headings) rows.append(labelRow(Kind::heading, sub, i));
      if (sub.isWaiting()) {
        rows.append(loadingRow(sub, i, true));
        continue;
      }
      for (const std::optional<QString>& subEntry : sub.items()) {
        CatalogFilterRow nested = choiceRow(sub, i, subEntry);
        nested.nested = true;
        nested.closes = true;
        rows.append(nested);
      }
    }
  }
  return rows;
}

bool applyCatalogFilterChoice(const CatalogFilterSection& section,
                              const std::optional<QString>& entry, bool closeRequest,
                              const CatalogFilterSections& sections) {
  if (section.onSelect) section.onSelect(entry);
  // Asked after onSelect so the answer reflects the page's new state.
  const QList<CatalogFilterSection> now = sections ? sections() : QList<CatalogFilterSection>();
  if (closeRequest || now.size() < 2) return true;
  // The sheet stays open only if some sub-section now has options; a sub-section that is loading
  // with no options counts as empty.
  return std::all_of(now.begin() + 1, now.end(),
                     [](const CatalogFilterSection& s) { return s.options.isEmpty(); });
}

std::optional<int> catalogFilterScrollOffset(int current, int rowTop, int viewTop, int maxOffset) {
  // Content that does not scroll yields none, so the caller can try again later.
  if (maxOffset <= 0) return std::nullopt;
  // E.g. current 100, rowTop 250, viewTop 0, maxOffset 300: 350 is clamped to 300.
  return std::clamp(current + rowTop - viewTop, 0, maxOffset);
}

}  // namespace orvane
