#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <utility>

namespace orvane {

// The keys for an entry that an undo puts back. The page awaits the entry's id; once it shows
// the entry again, the control that shows it takes the keys (the ring lands on what came back,
// not on the neighbour that had taken its place), unless the viewer has taken the keys out of
// the page meanwhile.
class ReturningFocus {
 public:
  void await(QString id) { id_ = std::move(id); }
  const QString& awaited() const { return id_; }

  // The awaited entry is shown in `page` by `control`: the wait ends and the control takes the
  // keys.
  void arrive(const QWidget* page, QWidget* control) {
    id_.clear();
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !focused->isVisible() || focused == page || page->isAncestorOf(focused))
      control->setFocus(Qt::OtherFocusReason);
  }

 private:
  QString id_;
};

}  // namespace orvane
