#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

class QLabel;

namespace orvane {

class GlowEffect;

// A short message at the bottom of the window that goes away by itself. A newer notice in the
// same window replaces the one shown.
class TransientNotice : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDuration{4000};

  // Shows `text` over the window of `context`; null when there is no context.
  static TransientNotice* showIn(QWidget* context, const QString& text,
                                 std::chrono::milliseconds duration = kDuration);
  // The notice now shown in the window of `context`, if any.
  static TransientNotice* current(QWidget* context);

  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TransientNotice(QWidget* window, const QString& text);
  void place();
  void applyTheme();
  void syncShadow();

  QLabel* label_ = nullptr;
  GlowEffect* shadow_ = nullptr;
  QTimer timer_;
};

}  // namespace orvane
