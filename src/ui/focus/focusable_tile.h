#pragma once

#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "ui/focus/scroll_into_view.h"
#include "ui/focus/tile_keys.h"

class QPainter;
class QVariantAnimation;

namespace orvane {

class FocusNode;
class TileZoomEffect;

// Corner radii of a tile's ring; radii larger than half a side are cut down when drawn, so a
// large value gives a fully round shape.
struct CornerRadii {
  qreal topLeft = 14;
  qreal topRight = 14;
  qreal bottomRight = 14;
  qreal bottomLeft = 14;

  static CornerRadii all(qreal radius) { return {radius, radius, radius, radius}; }
  bool operator==(const CornerRadii&) const = default;
};

// Turns any content into one selectable control for remote, keyboard and pointer: it takes focus
// through the keyboard and directional moves (a click does not move focus), shows a ring and a
// slight zoom while focused or hovered by a moving pointer (less zoom where the container leaves no
// room for it, so the ring is always drawn whole), runs `onTap` on a click or an activation key and
// `onLongPress` on a long press, a held select key or a menu key, and scrolls every enclosing
// scroll area when focus arrives. The ring uses the palette's Highlight colour.
class FocusableTile : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    std::optional<CornerRadii> borderRadius;  // none: 14 on every corner
    FocusNode* focusNode = nullptr;           // the caller's; else the tile makes its own
    bool autofocus = false;
    QMargins padding;  // between the ring and the content
    std::function<void(bool)> onFocusChange;
    bool scaleOnFocus = true;
    qreal focusBorderWidth = 3;
    // When valid, the ring's outer pixel in this colour: a ring over a picture reads whatever
    // the picture's colours.
    QColor ringHalo;
  };

  static constexpr std::chrono::milliseconds kHoldTime = TileKeys::kHoldTime;
  static constexpr std::chrono::milliseconds kHighlightDuration{140};
  static constexpr std::chrono::milliseconds kScrollDuration{focus::kScrollDurationMs};
  static constexpr qreal kFocusZoom = 1.02;
  static constexpr qreal kScrollAlignment = focus::kScrollAlignment;

  // How far past each of its two edges a tile `extent` long reaches at full zoom, rounded up: the
  // room a container keeps beside a zooming tile so that its ring is never cut.
  static int zoomOverflow(qreal extent);

  // The ring: a band `width` wide inside `outer` with the given corners.
  static void paintRing(QPainter& painter, const QRectF& outer, const CornerRadii& radii,
                        qreal width, const QColor& colour);

  FocusableTile(QWidget* child, Options options, QWidget* parent = nullptr);
  ~FocusableTile() override;

  // Replaces the parameters, as a rebuild with new ones would; a different focus node takes over.
  void setOptions(Options options);
  const Options& options() const { return options_; }
  QWidget* child() const { return child_; }

  // The node the tile works with: the caller's, else its own (made at first use).
  FocusNode* focusNode();

  bool isHighlighted() const { return focused_ || hovered_; }
  bool isFocusHighlighted() const { return focused_; }
  // The zoom now drawn (1.0 to 1.02, moving while animated).
  qreal zoom() const;
  // The zoom the tile grows to while highlighted: 1.02, less where its container leaves less room
  // around it, 1.0 without zoom on focus.
  qreal targetZoom() const;
  // Runs now the scroll that focus arrival left for the next turn of the event loop: a key
  // pressed before then moves from where the tile is going.
  void settleScroll();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TileKeys::Actions keyActions();
  void onPointerHoldTimeout();
  void setFocused(bool focused);
  void setHovered(bool hovered);
  void updateHighlight();
  void applyProgress(qreal progress);
  void applyOptions();
  void attachNode(FocusNode* node);
  void scrollIntoView();

  Options options_;
  QWidget* child_ = nullptr;
  bool focused_ = false;
  bool hovered_ = false;
  // Where the pointer was when it last entered: it hovers the tile once it moves from there.
  QPointF pointerAtEntry_{qQNaN(), qQNaN()};
  bool shownOnce_ = false;
  bool scrollPending_ = false;
  TileKeys keys_{this};
  QPointer<FocusNode> node_;
  FocusNode* ownNode_ = nullptr;

  // Pointer press state.
  bool pressed_ = false;
  bool pointerLongFired_ = false;
  QPoint pressPos_;
  QTimer pointerHold_;

  qreal progress_ = 0;  // 0 plain, 1 fully highlighted
  QVariantAnimation* highlightAnimation_ = nullptr;
  TileZoomEffect* zoomEffect_ = nullptr;
};

}  // namespace orvane
