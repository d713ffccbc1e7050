#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

class GlowEffect;

// A button at the end of a notice ("undo"); pressing it runs `onPressed` and closes the notice.
struct NoticeAction {
  QString label;
  std::function<void()> onPressed;
};

// A short message at the bottom of the window that goes away by itself. A newer notice in the
// same window replaces the one shown.
class TransientNotice : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDuration{4000};

  // Shows `text` over the window of `context`; null when there is no context.
  static TransientNotice* showIn(QWidget* context, const QString& text,
                                 std::chrono::milliseconds duration = kDuration,
                                 std::optional<NoticeAction> action = std::nullopt);
  // The notice now shown in the window of `context`, if any.
  static TransientNotice* current(QWidget* context);

  QString text() const;
  // The action's label; empty without one.
  QString actionLabel() const;
  // Runs the action, once, and closes the notice; nothing without one.
  void triggerAction();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TransientNotice(QWidget* window, const QString& text, std::optional<NoticeAction> action);
  void place();
  void applyTheme();
  void syncShadow();

  QLabel* label_ = nullptr;
  QPushButton* button_ = nullptr;
  std::optional<NoticeAction> action_;
  GlowEffect* shadow_ = nullptr;
  QTimer timer_;
};

}  // namespace orvane
