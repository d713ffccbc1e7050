#pragma once

#include <QHash>
#include <QWidget>

namespace orvane {

// A page that stands in for a screen not built yet: its name on the app background, and the
// arguments it was opened with (kept as properties so navigation can be checked).
class PendingScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PendingScreen(QString screenName, QHash<QString, QString> arguments = {},
                         QWidget* parent = nullptr);
  const QString& screenName() const { return screenName_; }
  QString argument(const QString& key) const { return arguments_.value(key); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString screenName_;
  QHash<QString, QString> arguments_;
};

}  // namespace orvane
