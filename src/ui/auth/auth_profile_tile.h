#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class FocusNode;
class FocusTraversalGroup;
class FocusableTile;

// One card of the profile gallery: a playlist profile (initial, name, status line, a check badge
// when active, a spinner while it opens) or the add card. A profile card may carry a remove
// button on its top-right corner; a long press of the pointer on the card removes too. Nothing
// acts while `enabled` is false. The card and its remove button are focused through two nodes
// marked "orv.profile.card" and "orv.profile.remove" that live as long as the tile, in one
// traversal group where Up or Right from the card reaches the button and Down or Left returns.
class AuthProfileTile : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString title;     // profile name, or the add card's title
    QString artwork;   // identity of the card's body only; nothing is drawn from it
    std::optional<QString> subtitle;
    std::optional<QString> caption;  // the add card's second line
    bool busy = false;               // this profile is being opened
    bool enabled = true;
    bool isAdd = false;
    bool active = false;
    std::function<void()> onTap;
    std::function<void()> onRemove;
    std::optional<QString> removeLabel;  // the remove button's tooltip; "Kaldır" when absent
  };

  // The cell a gallery gives each card.
  static constexpr int kCellWidth = 158;
  static constexpr int kCellHeight = 128;
  // Room around the cell for the active glow and the focus zoom; the tile is this much larger
  // than its cell on every side and draws nothing there but the glow.
  static constexpr int kOverflow = 10;
  static constexpr double kRadius = 16;
  static constexpr int kRemoveSize = 40;
  static constexpr int kRemoveInset = 2;

  explicit AuthProfileTile(Options options, QWidget* parent = nullptr);
  ~AuthProfileTile() override;

  // Replaces the parameters, as a rebuild in the same place would: the focus nodes, and the
  // focus, stay.
  void setOptions(Options options);
  const Options& options() const { return options_; }

  bool isRemovable() const { return options_.onRemove && !options_.isAdd; }
  QString removeTooltip() const;
  // The first character of the title in upper case, "?" for an empty title.
  static QString initialOf(const QString& title);

  FocusNode* cardFocus() const { return cardFocus_; }
  FocusNode* removeFocus() const { return removeFocus_; }
  FocusableTile* card() const { return card_; }
  FocusableTile* removeButton() const { return remove_; }
  QRect cardRect() const;

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply();
  void onPointerHold();

  Options options_;
  FocusNode* cardFocus_ = nullptr;
  FocusNode* removeFocus_ = nullptr;
  FocusTraversalGroup* group_ = nullptr;
  FocusableTile* card_ = nullptr;
  FocusableTile* remove_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* removeBody_ = nullptr;

  // The pointer's long press on the card (keys never remove from the card itself).
  QTimer pointerHold_;
  QPoint pressPos_;
  bool pressed_ = false;
  bool heldFired_ = false;

  QImage glow_;
  QPointF glowAt_;
  double glowDpr_ = 0;
};

}  // namespace orvane
