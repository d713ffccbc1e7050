#pragma once

#include <QWidget>

namespace orvane {

// 1440 x 900, bounded by the desktop area the window may take.
QSize initialWindowSize(const QSize& available);

// The program's one top-level window; the app library fills it.
class RunnerWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RunnerWindow(QWidget* parent = nullptr);
};

}  // namespace orvane
