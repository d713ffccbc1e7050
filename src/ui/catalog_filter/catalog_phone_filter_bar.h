#pragma once

#include "ui/catalog_filter/catalog_filter_section.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvane {

class CatalogFilterSheet;
class FocusableTile;

// The compact filter control of a catalogue page's narrow layout: a 46-high bar summing up the
// current choices, which opens the filter sheet. It takes no room while no section has options
// and none is loading; while a section is still loading it shows the loading text and a spinner
// and does nothing when tapped. The sections are asked afresh whenever it refreshes.
class CatalogPhoneFilterBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 46;

  CatalogPhoneFilterBar(QString title, CatalogFilterSections sections, QWidget* parent = nullptr);

  // Asks the sections again and shows what they say; the page calls it when its choices or
  // options change (the bar also does after its sheet closes).
  void refresh();
  const CatalogFilterBarState& state() const { return state_; }
  FocusableTile* tile() const { return tile_; }
  // The sheet the bar opened, while it is open.
  CatalogFilterSheet* sheet() const { return sheet_; }
  // What a tap does: opens the sheet in the summary state, nothing otherwise.
  void open();

 private:
  QString title_;
  CatalogFilterSections sections_;
  CatalogFilterBarState state_;
  FocusableTile* tile_ = nullptr;
  QWidget* body_ = nullptr;
  QPointer<CatalogFilterSheet> sheet_;
};

}  // namespace orvane
