#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractAnimation;

#include <functional>
#include <optional>

#include "ui/kit_icons.h"
#include "ui/theme/kit_type.h"

class QPainter;

namespace orvane {

class FocusableTile;

// A one-line label in a fixed font and colour, cut with an ellipsis when it does not fit.
class KitLabel : public QWidget {
  Q_OBJECT
  // Painted, so the words are read through this (as a label's are).
  Q_PROPERTY(QString text READ text)
 public:
  KitLabel(const QString& text, const QFont& font, const QColor& color,
           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  void setColor(const QColor& color);
  QColor color() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QFont font_;
  QColor color_;
  Qt::Alignment alignment_;
};

// Text of up to `maxLines` lines broken at words, the last one cut with an ellipsis when the
// text goes on; as high as its lines at its width.
// One line of a paragraph in `box`, from the side the paragraph starts on: the right for one that
// reads right to left (Arabic, QString::isRightToLeft), else the left. The page's own layout
// stays left to right.
void drawLineAtStart(QPainter& painter, const QRectF& box, const QString& line, bool rightToLeft);

class KitClampedText : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text)
 public:
  KitClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines,
                 QWidget* parent = nullptr);

  // The lines `text` takes at `width`: at most `maxLines`, the last one elided.
  static QStringList clampLines(const QString& text, const QFont& font, int width, int maxLines);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  // The lines drawn now.
  QStringList lines() const { return clampLines(text_, font(), width(), maxLines_); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  int maxLines_;
};

// The look of a pill: a rounded box with an optional icon and a label.
struct PillLook {
  QColor fill;
  QColor border;  // invalid: none
  QColor text;
  QFont font;
  std::optional<KitIcon> icon;
  double iconSize = 18;
  double height = 44;
  double paddingH = 22;
  double radius = 22;
  double minWidth = 0;
  double maxWidth = 1e6;
  // Paints the fill (a gradient, say) instead of the plain colour.
  std::function<void(QPainter&, const QRectF&)> paintFill;
};

// A painted pill: the content of a button tile.
class KitPill : public QWidget {
  Q_OBJECT
 public:
  KitPill(const QString& label, PillLook look, QWidget* parent = nullptr);
  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  PillLook look_;
};

// A round or square button drawn from an icon: a box of `size` with a fill and a 1-wide border,
// the icon centred in it.
class KitIconDisc : public QWidget {
  Q_OBJECT
 public:
  KitIconDisc(KitIcon icon, double size, double radius, double iconSize, QWidget* parent = nullptr);
  void setIcon(KitIcon icon);
  void setColors(const QColor& fill, const QColor& border, const QColor& icon);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KitIcon icon_;
  double size_;
  double radius_;
  double iconSize_;
  QColor fill_;
  QColor border_;
  QColor iconColor_;
};

// The kit's font for a type role (kit_type.h) at the app's text scale; letter spacing in logical
// pixels.
QFont kitFont(const KitType& type, double letterSpacing = 0);

// The kit's font at a size worked out at run time: Manrope for body text, Sora for headings.
// Fixed sizes use a role.
QFont kitFont(double size, int weight, double letterSpacing = 0, bool heading = false);

// Runs an endless animation of `widget` only while the widget is shown: hidden (itself or with its
// page), it pauses, so that no timer wakes the app for a picture nobody sees; shown again, it
// goes on from where it was. The animation is started here.
void runWhileShown(QWidget* widget, QAbstractAnimation* animation);

}  // namespace orvane
