#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvane {

// A focus handle that a caller creates and keeps while the widget standing for it may change
// (a tile rebuilt with the same node keeps its mark and can be focused through the node). The
// mark is fixed at creation and copied onto the widget's "focusMark" property while attached.
class FocusNode : public QObject {
  Q_OBJECT

 public:
  explicit FocusNode(QString focusMark = {}, QObject* parent = nullptr);
  ~FocusNode() override;

  const QString& focusMark() const { return focusMark_; }
  // The widget that stands for this node now, or nullptr.
  QWidget* widget() const { return widget_; }
  bool hasFocus() const;
  void requestFocus();

  // Called by the widget that takes the node on, and when it lets go of it.
  void attach(QWidget* widget);
  void detach(QWidget* widget);

 private:
  const QString focusMark_;
  QPointer<QWidget> widget_;
};

}  // namespace orvane
