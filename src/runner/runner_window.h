#pragma once

#include <QWidget>

namespace orvane {

// The program's one top-level window; the app library fills it.
class RunnerWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RunnerWindow(QWidget* parent = nullptr);
};

}  // namespace orvane
