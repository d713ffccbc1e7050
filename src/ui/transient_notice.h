#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;

namespace orvane {

class FocusableTile;
class GlowEffect;

// A button on a notice (an undo, say): tapping it runs the action and closes the notice.
struct NoticeAction {
  QString label;
  std::function<void()> onTap;
};

// A short message at the bottom of the window that goes away by itself, or, given
// kUntilDismissed, stays until its button is tapped or Escape (Back) dismisses it. A notice that
// holds the keys (an undo) outlives its time until the viewer moves the keys away. A newer notice
// in the same window replaces the one shown. Its time runs on a timer named "noticeLapse".
class TransientNotice : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDuration{4000};
  static constexpr std::chrono::milliseconds kUntilDismissed{0};

  // Shows `text` over the window of `context`; null when there is no context.
  static TransientNotice* showIn(QWidget* context, const QString& text,
                                 std::chrono::milliseconds duration = kDuration);
  // The same with a button at its end.
  static TransientNotice* showIn(QWidget* context, const QString& text, NoticeAction action,
                                 std::chrono::milliseconds duration = kDuration);
  // A removal's undo: `text` with the "undo" button, which takes the keys at once (Escape or
  // Back closes the notice from there). However the notice closes, the keys go to `keysBackTo`'s
  // control when it gives one (the removal takes the control they were on), else back where they
  // were, else, when that control went with the removal, to the one now nearest its place.
  static TransientNotice* offerUndo(QWidget* context, const QString& text, NoticeAction undo,
                                    std::function<QWidget*()> keysBackTo = {});
  // The notice now shown in the window of `context`, if any.
  static TransientNotice* current(QWidget* context);

  QString text() const;
  // New words for the notice shown (a change of language), and for its button when given; it
  // keeps its place, its time and the keys.
  void setText(const QString& text, const QString& actionLabel = {});
  // False for a notice that stays until dismissed.
  bool closesByItself() const { return timer_->isActive(); }
  // The action's button, or null for a plain notice.
  FocusableTile* actionTile() const { return action_; }

 Q_SIGNALS:
  // The notice has closed, once: `answered` when by its button (whose action runs next), else
  // by Escape, its time, or a newer notice. A notice whose window goes first never closes.
  void closed(bool answered);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TransientNotice(QWidget* window, const QString& text, NoticeAction* action);
  static TransientNotice* open(QWidget* context, const QString& text, NoticeAction* action,
                               std::chrono::milliseconds duration);
  // Closes the notice; the keys it holds go back to the page.
  void dismiss();
  void lapse();
  bool holdsKeysNow() const;
  void takeKeys();
  void giveKeysBack();
  void place();
  void applyTheme();
  void syncShadow();
  bool dismissesOn(QObject* receiver, QEvent* event) const;

  QLabel* label_ = nullptr;
  FocusableTile* action_ = nullptr;
  GlowEffect* shadow_ = nullptr;
  QTimer* timer_ = nullptr;
  bool staysUntilDismissed_ = false;
  bool holdsKeys_ = false;
  bool lapsed_ = false;  // its time is up; it stayed while holding the keys
  bool answered_ = false;
  bool closed_ = false;
  // Where the keys were before the notice took them: the control, its place in the window and
  // its ancestors, so that a control gone meanwhile is stood in for by the one nearest its place.
  QPointer<QWidget> keysWere_;
  QRectF keysWereAt_;
  QList<QPointer<QWidget>> keysWereWithin_;
  std::function<QWidget*()> keysBackTo_;
};

}  // namespace orvane
