#pragma once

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

// A dialog button: the accent-filled primary action, or a text button in the accent. The colours
// come from `themeSource`'s palette.
FocusableTile* makeDialogButton(const QString& objectName, const QString& text, bool primary,
                                std::function<void()> onTap, const QWidget* themeSource);

}  // namespace orvane
