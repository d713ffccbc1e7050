#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <vector>

#include "core/utils/l10n.h"
#include "state/settings/lock_picker_section.h"
#include "ui/modal_overlay.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace orvane {

class BusySpinner;
class FocusableTile;

namespace lock_picker_detail {
class ChoiceFace;
}

// The rows a section shows: the visible items of the section in their shown order, read from
// the section and its locked set (no copy per row).
class LockRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { LabelRole = Qt::UserRole + 1, AdultRole, LockedRole, IdRole };

  using QAbstractListModel::QAbstractListModel;

  // Shows `rows` (indexes into the section's items); the section and set must outlive the model
  // or the next call.
  void show(const LockPickerSection* section, const LockedIdSet* locked,
            std::vector<qsizetype> rows);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QString idAt(int row) const;

 private:
  const LockPickerSection* section_ = nullptr;
  const LockedIdSet* locked_ = nullptr;
  std::vector<qsizetype> rows_;
};

// The modal lock picker: a tab per section, a search, the "all"/"locked" filter, "select_adult",
// "clear" and "save". A click beside it does not close it; the close button, Escape and Back do,
// without calling back. `onSave` runs at most once, from "save"; while it (or an adult fetch)
// runs every control is disabled and nothing closes the dialog. A failing save leaves the dialog
// open with its controls back and a notice.
class LockPickerView : public ModalOverlay {
  Q_OBJECT
 public:
  using SaveStep = std::function<QCoro::Task<void>(LockPickerResult)>;

  static constexpr int kMaxWidth = 540;
  static constexpr int kMaxHeight = 720;
  static constexpr int kEdgeMargin = 24;

  LockPickerView(QWidget* context, L10n l10n, QString title, QString subtitle,
                 QList<LockPickerSection> sections, SaveStep onSave);
  ~LockPickerView() override;

  // Inspection and the controls' actions, for the keyboard, the pointer and tests.
  int tab() const { return tab_; }
  const LockedIdSet& lockedOf(int section) const { return locked_[std::size_t(section)]; }
  int totalLocked() const;
  bool isBusy() const { return pickingAdult_ || saving_; }
  const LockRowsModel& rows() const { return model_; }
  QString countText() const;
  void switchTab(int index);
  void setQuery(const QString& text);
  void setLockedOnly(bool lockedOnly);
  void toggleRow(int row);
  void clearSection();
  QCoro::Task<void> pickAdult();
  QCoro::Task<void> save();
  // The close button.
  void close();

  QLineEdit* searchField() const { return search_; }
  FocusableTile* closeButton() const { return closeTile_; }
  FocusableTile* saveButton() const { return saveTile_; }
  QListView* listView() const { return list_; }
  QList<FocusableTile*> tabTiles() const { return tabTiles_; }

 Q_SIGNALS:
  void closed();

 protected:
  void dismiss() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildCard(const QString& title, const QString& subtitle);
  QWidget* buildHeader();
  QWidget* buildTitleBlock(const QString& title, const QString& subtitle);
  QWidget* buildTabs();
  QWidget* buildFilters();
  QWidget* buildList();
  QWidget* buildFooter();
  FocusableTile* choiceTile(lock_picker_detail::ChoiceFace* face, std::function<void()> onTap);
  void refresh();
  void refreshRows();
  void setBusy();
  void placeCard();

  L10n l10n_;
  QList<LockPickerSection> sections_;
  std::vector<LockedIdSet> locked_;
  SaveStep onSave_;
  int tab_ = 0;
  QString query_;
  bool lockedOnly_ = false;
  bool pickingAdult_ = false;
  bool saving_ = false;
  bool saveCalled_ = false;

  LockRowsModel model_;
  QWidget* card_ = nullptr;
  FocusableTile* closeTile_ = nullptr;
  QLabel* count_ = nullptr;
  QList<FocusableTile*> tabTiles_;
  QList<lock_picker_detail::ChoiceFace*> tabFaces_;
  QLineEdit* search_ = nullptr;
  lock_picker_detail::ChoiceFace* allFace_ = nullptr;
  lock_picker_detail::ChoiceFace* lockedFace_ = nullptr;
  lock_picker_detail::ChoiceFace* adultFace_ = nullptr;
  QList<FocusableTile*> filterTiles_;
  QStackedWidget* listStack_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* empty_ = nullptr;
  FocusableTile* clearTile_ = nullptr;
  FocusableTile* saveTile_ = nullptr;
  lock_picker_detail::ChoiceFace* saveFace_ = nullptr;
};

// Shows the picker over `context`'s window and completes when it has closed.
QCoro::Task<void> showLockPicker(QWidget* context, L10n l10n, QString title, QString subtitle,
                                 QList<LockPickerSection> sections, LockPickerView::SaveStep onSave);

}  // namespace orvane
