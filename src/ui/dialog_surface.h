#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

namespace orvane {

class FocusableTile;

// The card of the app's dialogs: the theme's dialog fill and border, rounded. Clicks on it stay
// on it, so they never count as clicks on the backdrop.
class DialogSurface : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// The text of a dialog button on the button's fill (the palette's Window colour), drawn rounded
// when the button is filled. Its tile keeps kRingGap between the fill and the focus ring, so that
// a ring in the accent reads on an accent fill.
class ButtonLabel : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kRingGap = 2;

  ButtonLabel(const QString& text, bool filled, qreal radius, QWidget* parent = nullptr);
  bool isFilled() const { return filled_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool filled_;
  qreal radius_;
};

// A dialog button: the accent-filled primary action, or a text button in the accent. The colours
// come from `themeSource`'s palette.
FocusableTile* makeDialogButton(const QString& objectName, const QString& text, bool primary,
                                std::function<void()> onTap, const QWidget* themeSource);

}  // namespace orvane
