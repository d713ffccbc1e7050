#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/player/player_icons.h"

class QVariantAnimation;

namespace orvane {

// The overlay's elements. None of them takes focus: keys reach the player through its one key
// widget, the pointer reaches these directly.

// A pointer-only button: an icon or a short text, optionally on a dark round disc, with an accent
// ring and a slight zoom under the pointer. A press held for 500 ms is a long press.
class OverlayButton : public QWidget {
  Q_OBJECT
  // Painted, so the words are read through this (as a label's are).
  Q_PROPERTY(QString text READ text)
 public:
  static constexpr int kLongPressMs = 500;

  OverlayButton(double size, QWidget* parent = nullptr);

  void setIcon(PlayerIcon icon);
  void setText(const QString& text, const QFont& font);
  void setIconColor(const QColor& color);
  void setIconSize(double size) { iconSize_ = size; update(); }
  void setDisc(bool disc) { disc_ = disc; update(); }
  // The disc's colour instead of the dark default.
  void setFill(const QColor& fill) { fill_ = fill; disc_ = true; update(); }
  void setRing(bool ring) { ring_ = ring; }
  // Scales the whole button (a row too wide for the screen shrinks as a whole).
  void setScale(double scale);
  double baseSize() const { return size_; }
  std::optional<PlayerIcon> icon() const { return icon_; }
  const QString& text() const { return text_; }
  const QColor& iconColor() const { return iconColor_; }

  std::function<void()> onTap;
  std::function<void()> onLongPress;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double size_;
  double scale_ = 1;
  double iconSize_;
  std::optional<PlayerIcon> icon_;
  QString text_;
  QFont font_;
  QColor iconColor_{Qt::white};
  QColor fill_;
  bool disc_ = false;
  bool ring_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
  bool longFired_ = false;
  QTimer hold_;
};

// A line of text on a dark rounded box with a thin accent border.
class HudBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text)
 public:
  HudBox(const QFont& font, QWidget* parent = nullptr);
  void setText(const QString& text);
  void setColors(const QColor& text, const QColor& border);
  void setTextFont(const QFont& font);
  const QFont& textFont() const { return font_; }
  const QString& text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  QString text_;
  QColor textColor_{Qt::white};
  QColor border_;
};

// The level display: icon, bar and percentage of a volume or brightness change.
class LevelHud : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 120;
  explicit LevelHud(QWidget* parent = nullptr);
  void show(const QString& kind, double value, const QColor& accent);
  const QString& kind() const { return kind_; }
  double value() const { return value_; }
  QSize sizeHint() const override { return {kWidth, 112}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  using QWidget::show;
  QString kind_;
  double value_ = 0;
  QColor accent_;
};

// A vertical level control at a screen edge: icon, a track filled from the bottom, percentage.
// A tap on the track sets the level from where it lands on the track itself; a drag moves it.
class EdgeLevelRail : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 48;
  explicit EdgeLevelRail(QWidget* parent = nullptr);

  void setIcon(PlayerIcon icon);
  void setValue(double value);
  void setAccent(const QColor& accent);
  double value() const { return value_; }
  // Where the track is drawn, in the rail's coordinates.
  QRectF trackRect() const;
  // The area that takes the rail's pointer events.
  QRectF trackArea() const;

  std::function<void(double)> onChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PlayerIcon icon_ = PlayerIcon::sun;
  double value_ = 0;
  QColor accent_;
  bool dragging_ = false;
  bool moved_ = false;
  double pressY_ = 0;
  double lastY_ = 0;
};

// A 10-second seek button with its hint above it. A tap seeks once; a long press starts a held
// seek that its release (or a cancelled press) ends.
class SeekHoldControl : public QWidget {
  Q_OBJECT
 public:
  SeekHoldControl(int direction, QWidget* parent = nullptr);

  void setHint(std::optional<QString> hint);
  void setAccent(const QColor& accent);
  void setScale(double scale);
  // The seconds drawn inside the arrow ("10"), in the viewer's digits.
  void setFigure(const QString& figure);
  const QString& figure() const { return figure_; }
  int direction() const { return direction_; }
  const std::optional<QString>& hint() const { return hint_; }

  std::function<void()> onTap;
  std::function<void()> onHoldStart;
  std::function<void()> onHoldEnd;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRectF buttonRect() const;

  int direction_;
  QString figure_ = QStringLiteral("10");
  double scale_ = 1;
  std::optional<QString> hint_;
  QString shownHint_;
  double hintOpacity_ = 0;
  QVariantAnimation* fade_ = nullptr;
  QColor accent_;
  bool hovered_ = false;
  bool pressed_ = false;
  bool holding_ = false;
  QTimer hold_;
};

// The seek slider: a track with the played part in the accent and a round thumb. Dragging or
// clicking reports every new value, during the drag and not only at its end.
class SeekSlider : public QWidget {
  Q_OBJECT
 public:
  explicit SeekSlider(QWidget* parent = nullptr);
  void setRange(qint64 maximum, qint64 value);
  void setAccent(const QColor& accent);
  qint64 maximum() const { return maximum_; }
  qint64 value() const { return value_; }

  std::function<void(qint64)> onChanged;

  QSize sizeHint() const override { return {200, 28}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void moveTo(double x);

  qint64 maximum_ = 1;
  qint64 value_ = 0;
  QColor accent_;
  bool dragging_ = false;
};

// A thin progress line: the played share in the accent on a faint white track.
class ProgressLine : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressLine(QWidget* parent = nullptr);
  void setProgress(double progress, const QColor& accent);
  double progress() const { return progress_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double progress_ = 0;
  QColor accent_;
};

// A painted text in a fixed font and colour, cut with an ellipsis; optionally on a small dark
// chip (the seek bar's times).
class OverlayText : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text)
 public:
  OverlayText(const QFont& font, const QColor& color, QWidget* parent = nullptr);
  void setText(const QString& text);
  void setFont(const QFont& font);
  void setColor(const QColor& color);
  void setChip(bool chip) { chip_ = chip; updateGeometry(); }
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }
  void setWrap(bool wrap);
  const QString& text() const { return text_; }
  const QFont& textFont() const { return font_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  QColor color_;
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  bool chip_ = false;
  bool wrap_ = false;
};

// Paints a rounded dark panel with a border and a soft shadow below it. On whole pixels it is
// copied from a panel drawn once per look; elsewhere (and in paintOverlayPanelShapes) each shape
// is filled in place.
void paintOverlayPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& border,
                       double borderWidth = 1);
void paintOverlayPanelShapes(QPainter& painter, const QRectF& rect, double radius,
                             const QColor& border, double borderWidth = 1);

}  // namespace orvane
