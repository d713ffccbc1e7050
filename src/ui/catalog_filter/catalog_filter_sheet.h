#pragma once

#include "ui/catalog_filter/catalog_filter_section.h"
#include "ui/modal_overlay.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <chrono>

class QListView;

namespace orvane {

class CatalogFilterRowDelegate;
class CatalogFilterRowsModel;

// The filter sheet of a catalogue page: a modal bottom sheet over the window (a 54 % black
// barrier, rounded top corners, at most 0.78 of the window's height) with a drag handle, a header
// (menu icon, title, close button) and the sections' choices in a list view, which scrolls. One
// section: every choice closes the sheet. Several: the first section's entries open the others
// under the chosen one; a nested choice closes the sheet, a primary one keeps it open while
// sub-sections have options. After its first frame the sheet scrolls, without animation, to the
// current choice, trying again on the next frames (at most 12 more times) until it can. Escape,
// Back, the close button and a click on the barrier close it; it then emits `closed` and goes away.
class CatalogFilterSheet : public ModalOverlay {
  Q_OBJECT

 public:
  static constexpr double kMaxHeightShare = 0.78;
  static constexpr int kScrollRetries = 12;
  static constexpr std::chrono::milliseconds kFrame{16};

  // Shown over the window of `context` at once.
  CatalogFilterSheet(QWidget* context, QString title, CatalogFilterSections sections);
  ~CatalogFilterSheet() override;

  const QList<CatalogFilterRow>& rows() const;
  CatalogFilterRowsModel* model() const { return model_; }
  QListView* listView() const { return list_; }
  // How often the sheet tried to scroll to the current choice, and whether it will try again.
  int scrollAttempts() const { return scrollAttempts_; }
  bool scrollPending() const { return scrollTimer_.isActive(); }

  // Chooses the row as a click on it or an activation key on it does; other rows do nothing.
  void choose(int rowIndex);
  void dismiss() override;

 Q_SIGNALS:
  void closed();
  // The rows were built again from the page's sections.
  void rowsRebuilt();
  // The scroll to the current choice is over: done, or given up.
  void scrollSettled(bool scrolled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildPanel();
  void rebuild();
  void placePanel();
  void tryScroll();
  int contentHeight(int width) const;

  QString title_;
  CatalogFilterSections sections_;
  QList<CatalogFilterSection> shown_;  // the sections the rows were built from
  CatalogFilterRowsModel* model_ = nullptr;
  CatalogFilterRowDelegate* delegate_ = nullptr;
  QWidget* panel_ = nullptr;
  QListView* list_ = nullptr;
  QTimer scrollTimer_;
  QTimer rebuildTimer_;
  int scrollAttempts_ = 0;
  bool announced_ = false;
};

}  // namespace orvane
