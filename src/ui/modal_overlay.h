#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {

// A modal layer drawn over the whole window of a context widget: it dims the page, keeps keys
// and clicks from reaching it, follows the window's size and gives focus back when it closes (to
// the control that had it, or to the one a rebuilt page put in its place under the same name).
// While it is the top-most layer it keeps the keyboard: it opens with the focus on the control
// it names, arrow keys move between its own controls and stop at its edges, Tab and Shift+Tab
// cycle through them, no shortcut of the page fires, and focus that anything beneath takes (or
// loses to nowhere) comes straight back. Escape, Back and the pointer's back button dismiss it,
// whichever control holds the focus; so does a click on the dimmed backdrop when the dialog
// allows that.
class ModalOverlay : public QWidget {
  Q_OBJECT

 public:
  // The open layer drawn above every other over `window`, or nullptr.
  static ModalOverlay* topmost(const QWidget* window);

 protected:
  ModalOverlay(QWidget* context, bool backdropDismisses);
  ~ModalOverlay() override;

  // Shows the overlay above everything with `card` in its middle and the focus on `focus`.
  void present(QWidget* card, QWidget* focus);
  // Shows the overlay above everything with the focus on `focus`; the subclass places its own
  // content (in resizeEvent, which follows the window's size).
  void showOverWindow(QWidget* focus);
  // How dark the backdrop is (0..255).
  void setBackdropAlpha(int alpha) { backdropAlpha_ = alpha; }
  // Closes once: hides, gives focus back, runs `announce` (the dialog's answer) and deletes the
  // overlay soon. Does nothing when it is already closing, so that each dialog answers once. The
  // answer goes out before the deletion is queued: a receiver queued on the overlay still gets it.
  void closeOnce(const std::function<void()>& announce);
  // The same answer from a destructor: the window around may be half torn down, so the focus goes
  // back only to the very control that had it while the window still shows, and no deletion is
  // queued.
  void answerGone(const std::function<void()>& announce);
  bool isClosing() const { return closing_; }
  // Escape, Back or the backdrop: the dialog's own way of closing without an answer.
  virtual void dismiss() = 0;

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool holdsKeyboard() const;
  QWidget* returnFocus() const;
  void keepFocusInside(QWidget* now);
  void takeFocusBack();
  QList<QWidget*> tabStops() const;

  QPointer<QWidget> previousFocus_;
  QString previousFocusName_;
  QPointer<QWidget> firstFocus_;
  QPointer<QWidget> lastInside_;
  bool backdropDismisses_;
  int backdropAlpha_ = 150;
  bool closing_ = false;
};

}  // namespace orvane
