#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "features/history/watch_resume.h"
#include "ui/focus/returning_focus.h"

class QVBoxLayout;

namespace orvane {

class CatalogView;
class FocusableTile;
class HistoryController;
class L10nProvider;

// The watch history at "/history", newest first. A row resumes its entry; its remove button
// (pointer, or the right arrow and select) removes it with an undo notice, and dragging it
// towards the start edge removes it without one. A long press (a held select key, Delete or the
// context-menu key) starts selection mode, in which rows toggle and the header deletes the
// selection after a question; Escape or Back ends it. A tile above the list clears the whole
// history after a question. The list follows the history controller.
class HistoryScreen : public QWidget {
  Q_OBJECT
 public:
  struct Deps {
    HistoryController& history;
    L10nProvider& l10n;
    WatchResumeDeps resume;
  };

  // A drag this far towards the start edge (share of the row's width) removes the row.
  static constexpr double kDragDismissShare = 0.35;

  explicit HistoryScreen(Deps deps, QWidget* parent = nullptr);

  bool selecting() const { return selecting_; }
  const QStringList& selected() const { return selected_; }
  QString title() const;
  const QList<WatchProgress>& entries() const { return entries_; }

  // The pieces tests and the focus engine reach.
  CatalogView* list() const { return list_; }
  FocusableTile* clearTile() const { return clearTile_; }
  QWidget* selectAction() const { return selectAction_; }
  QWidget* selectAllAction() const { return selectAllAction_; }
  QWidget* deleteAction() const { return deleteAction_; }
  QWidget* cancelAction() const { return cancelAction_; }
  QWidget* emptyView() const { return empty_; }

  // The row actions, as the pointer and keys run them.
  void startSelecting(const QString& withId = {});
  void toggle(const QString& id);
  void selectAll();
  void stopSelecting();
  QCoro::Task<void> removeOne(WatchProgress entry);
  QCoro::Task<void> removeQuietly(QString id);
  QCoro::Task<void> removeSelected();
  QCoro::Task<void> clearAll();
  QCoro::Task<void> resume(WatchProgress entry);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rebuild();
  void rebuildHeader();
  void refreshList();
  // The keys onto the entry an undo put back, once the list shows it.
  void landReturning();
  const WatchProgress* entryAt(int row) const;
  bool handleViewportMouse(QEvent* event);

  Deps deps_;
  bool selecting_ = false;
  QStringList selected_;  // in the order chosen
  QList<WatchProgress> entries_;

  QVBoxLayout* layout_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  CatalogView* list_ = nullptr;
  FocusableTile* clearTile_ = nullptr;
  QPointer<QWidget> selectAction_;
  QPointer<QWidget> selectAllAction_;
  QPointer<QWidget> deleteAction_;
  QPointer<QWidget> cancelAction_;
  bool busy_ = false;
  ReturningFocus returning_;  // an entry an undo is putting back

  // A pointer press on a row: its remove button, or a drag in progress.
  int pressRow_ = -1;
  bool pressOnRemove_ = false;
  QPointF pressPos_;
  double dragOffset_ = 0;
  bool dragging_ = false;
};

}  // namespace orvane
