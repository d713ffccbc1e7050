#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <optional>

#include "ui/layout/screen_metrics_scope.h"

namespace orvane {

// The process-wide viewport generation: starts at 0 and only grows; observers hear every change
// synchronously through `changed`.
class ViewportGeneration : public QObject {
  Q_OBJECT

 public:
  int value() const { return value_; }

 Q_SIGNALS:
  void changed(int generation);

 private:
  friend class ViewportSync;
  using QObject::QObject;
  void increment();

  int value_ = 0;
};

// Keeps the size its subtree lays out by equal to the window's current size. It rebuilds (and
// emits `rebuilt`) when the window's physical size or pixel ratio changes and on every bump of
// the generation; the subtree sees the ambient metrics with only the size replaced.
class ViewportSync : public ScreenMetricsScope {
  Q_OBJECT

 public:
  explicit ViewportSync(QWidget* child = nullptr, QWidget* parent = nullptr);
  ~ViewportSync() override;

  static ViewportGeneration& generation();
  // Adds 1 to the generation; the player calls it after it changed the window's layout.
  static void bump();
  // The window size when both its sides exceed 40 logical pixels, else the ambient size.
  static QSizeF resolve(const QSizeF& ambient, const QSizeF& window);

 Q_SIGNALS:
  void rebuilt();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();
  void onWindowMetricsChanged();
  void onBump();
  void rebuild();

  QPointer<QWidget> watchedWindow_;
  std::optional<QSize> lastSize_;
  std::optional<qreal> lastRatio_;
};

// Bumps the viewport generation; on this platform nothing else is needed to match the window.
QCoro::Task<void> syncViewportToWindow();

}  // namespace orvane
