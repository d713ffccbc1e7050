#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "ui/modal_overlay.h"

class QListView;

namespace orvane {

class AdaptiveTextField;
class FocusableTile;
class TextController;

// One row of a choice sheet: the value it answers with, its lines and whether it is the current
// choice (a check mark; only drawn, never enforced).
template <typename T>
struct ChoiceItem {
  T value;
  QString label;
  std::optional<QString> subtitle{};
  bool selected = false;
};

// The lines of one choice row, without its value.
struct ChoiceRow {
  QString label;
  std::optional<QString> subtitle;
  bool selected = false;
};

// A bottom sheet over the window of `context`: the title and one row per choice. Activating a
// row answers with its index; Escape, Back and a click beside the sheet answer -1. Answers once.
class ChoiceSheet : public ModalOverlay {
  Q_OBJECT
 public:
  ChoiceSheet(QWidget* context, const QString& title, const QList<ChoiceRow>& rows);
  ~ChoiceSheet() override;

  const QList<FocusableTile*>& rows() const { return rows_; }
  void finish(int index);

 Q_SIGNALS:
  void closed(int index);

 protected:
  void dismiss() override { finish(-1); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* card_ = nullptr;
  QList<FocusableTile*> rows_;
};

// Index of the chosen row, or -1 when the sheet closed without a choice.
QCoro::Task<int> showChoiceSheet(QWidget* context, QString title, QList<ChoiceRow> rows);

// Lets the viewer pick one value; none when dismissed. An empty list shows nothing.
template <typename T>
QCoro::Task<std::optional<T>> showChoicePicker(QWidget* context, QList<ChoiceItem<T>> items,
                                               QString title) {
  if (items.isEmpty()) co_return std::nullopt;
  QList<ChoiceRow> rows;
  rows.reserve(items.size());
  for (const ChoiceItem<T>& item : items) rows.push_back({item.label, item.subtitle, item.selected});
  const int index = co_await showChoiceSheet(context, title, rows);
  if (index < 0 || index >= items.size()) co_return std::nullopt;
  std::optional<T> chosen = items.at(index).value;
  co_return chosen;
}

// Indexes of the labels a search query shows, in order: all for a blank query, else those
// holding the trimmed query, both lower-cased per code point.
QList<int> searchablePickerHits(const QStringList& labels, const QString& query);

// A dialog over the window of `context`: the title, a search field and the labels that match it
// in a scrolling list (model/view: lists may hold a whole catalogue). The first shown row holds
// the focus when it opens. Rows marked in `locked` show the lock mark of the app's lists; what a
// choice of one means is the caller's. Activating a row answers with its index in `labels`;
// Escape, Back and a click beside the dialog answer -1. Answers once.
class SearchablePickerDialog : public ModalOverlay {
  Q_OBJECT
 public:
  SearchablePickerDialog(QWidget* context, const QString& title, QStringList labels,
                         QList<bool> selected, QList<bool> locked = {});
  ~SearchablePickerDialog() override;

  // The list model's role that tells whether a row shows the lock mark.
  static constexpr int LockedRole = Qt::UserRole + 1;

  AdaptiveTextField* searchField() const { return field_; }
  QListView* list() const { return list_; }
  // Indexes (into the labels) of the rows shown now.
  QList<int> shownIndexes() const;
  void finish(int index);

 Q_SIGNALS:
  void closed(int index);

 protected:
  void dismiss() override { finish(-1); }
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refilter(const QString& query);

  QWidget* card_ = nullptr;
  TextController* text_ = nullptr;
  AdaptiveTextField* field_ = nullptr;
  QListView* list_ = nullptr;
  class Model;
  Model* model_ = nullptr;
};

QCoro::Task<int> showSearchableDialog(QWidget* context, QString title, QStringList labels,
                                      QList<bool> selected, QList<bool> locked = {});

// Lets the viewer search `items` by label and pick one; none when dismissed. `selected` marks the
// rows equal to it.
template <typename T>
QCoro::Task<std::optional<T>> showSearchablePicker(QWidget* context, QList<T> items,
                                                   std::function<QString(const T&)> labelOf,
                                                   QString title,
                                                   std::optional<T> selected = std::nullopt) {
  QStringList labels;
  QList<bool> marks;
  labels.reserve(items.size());
  marks.reserve(items.size());
  for (const T& item : items) {
    labels.push_back(labelOf(item));
    marks.push_back(selected.has_value() && *selected == item);
  }
  const int index = co_await showSearchableDialog(context, title, labels, marks);
  if (index < 0 || index >= items.size()) co_return std::nullopt;
  std::optional<T> chosen = items.at(index);
  co_return chosen;
}

}  // namespace orvane
