#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/errors/error_text.h"
#include "ui/kit_icons.h"

class QVariantAnimation;

namespace orvane {

class FocusableTile;

enum class LoadingVariant { simple, catalog };

// Fills a content area while it loads: the app logo in a spinning ring with a pulsing glow, the
// wordmark, a title and an optional hint; three shimmering bars under it (simple), or the badge
// over a dimmed, shimmering skeleton of a header and a poster grid (catalog). Every moving part
// follows one 1600 ms cycle; a new title or hint keeps the cycle running.
class LoadingView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCycleMs = 1600;

  LoadingView(const QString& title, std::optional<QString> hint, LoadingVariant variant,
              QWidget* parent = nullptr);

  void setTexts(const QString& title, std::optional<QString> hint);
  LoadingVariant variant() const { return variant_; }
  // The title line as shown (trimmed; empty: no line) and the hint (empty: no line).
  QString shownTitle() const;
  QString shownHint() const;
  // Where the cycle stands (0..1).
  double value() const { return value_; }
  void setValue(double v);

  // The glow pulse: 0.55 at the ends of a cycle, 1.0 in the middle.
  static double pulse(double v);
  static double glowOpacity(double v) { return 0.32 * pulse(v); }
  // The shimmer phase of element `index` with `step` between neighbours.
  static double phase(double v, int index, double step);
  static double barOpacity(double phase) { return 0.08 + 0.18 * phase; }
  static double blockOpacity(double phase) { return 0.06 + 0.16 * phase; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  double badgeHeight() const;
  void paintBadge(QPainter& painter, const QPointF& topCentre, const QColor& accent);
  void paintSkeleton(QPainter& painter, const QColor& accent);

  QString title_;
  std::optional<QString> hint_;
  LoadingVariant variant_;
  double value_ = 0;
  QVariantAnimation* ctrl_ = nullptr;
  QImage glow_;
  QPointF glowOffset_;
  double glowDpr_ = 0;
  QColor glowAccent_;
};

// Fills a content area that has nothing to show: an icon, a centred message and, only when both a
// label and an action are given, a pill button that runs the action.
class EmptyView : public QWidget {
  Q_OBJECT

 public:
  EmptyView(const QString& message, std::optional<KitIcon> icon = std::nullopt,
            std::optional<QString> actionLabel = std::nullopt,
            std::function<void()> onAction = nullptr, QWidget* parent = nullptr);

  KitIcon icon() const { return icon_; }
  // The action's tile, or null when there is no button.
  FocusableTile* actionTile() const { return action_; }

 private:
  KitIcon icon_;
  FocusableTile* action_ = nullptr;
};

// Fills a content area whose loading failed: an error icon in red, the message and a retry
// button, always shown.
class ErrorView : public QWidget {
  Q_OBJECT

 public:
  ErrorView(const QString& message, std::function<void()> onRetry, const QString& retryLabel,
            QWidget* parent = nullptr);
  // The headline, and the technical detail as a smaller line under it when there is one.
  ErrorView(const ErrorText& text, std::function<void()> onRetry, const QString& retryLabel,
            QWidget* parent = nullptr);

  FocusableTile* retryTile() const { return retry_; }

 private:
  FocusableTile* retry_ = nullptr;
};

}  // namespace orvane
