#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <utility>
#include <vector>

namespace orvane {

// One selectable row of the lock picker.
struct LockPickerItem {
  QString id;
  QString label;
  bool isAdult = false;
  bool operator==(const LockPickerItem&) const = default;
};

// The icon an unlocked row of a section shows.
enum class LockPickerIcon { folder, liveTv };

// One tab of the lock picker: its rows, the ids locked when it opens (ids without a row are
// kept), and how its adult rows are found.
struct LockPickerSection {
  QString sectionKey;
  QString title;
  QString searchHint;
  QList<LockPickerItem> items;
  QStringList initiallyLocked;
  LockPickerIcon icon = LockPickerIcon::folder;
  std::function<QCoro::Task<QSet<QString>>()> adultPicker;
  // 0: no cap. Else the unlocked rows shown without a query, and a cap of 300 rows on a query.
  int initialLimit = 0;
};

// The picker's answer: each section key with its locked ids, in section and lock order.
using LockPickerResult = std::vector<std::pair<QString, QStringList>>;

// The ids locked in one section, in the order they were locked; each id once.
class LockedIdSet {
 public:
  LockedIdSet() = default;
  explicit LockedIdSet(const QStringList& ids);
  bool contains(const QString& id) const { return index_.contains(id); }
  qsizetype size() const { return order_.size(); }
  void add(const QString& id);
  void remove(const QString& id);
  void toggle(const QString& id);
  void clear();
  const QStringList& ids() const { return order_; }

 private:
  QStringList order_;
  QSet<QString> index_;
};

// The most rows a query shows in a capped section.
inline constexpr int kLockPickerQueryCap = 300;

// Indexes into `section.items` of the rows to show: filtered by the "locked" filter and the
// query (trimmed, any case), locked rows first, each group by label in code-unit order, capped
// as the section's limit says.
std::vector<qsizetype> visibleLockRows(const LockPickerSection& section, const LockedIdSet& locked,
                                       const QString& query, bool lockedOnly);

}  // namespace orvane
