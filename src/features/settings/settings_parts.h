#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/kit_icons.h"

namespace orvane {

class FocusableTile;

// The row elements of the settings page. Each actionable element is a FocusableTile (ring 3,
// zoom on focus) whose face is painted here; texts arrive translated.
namespace settings_ui {

// The card at the top of the page: a tune mark, the title and the subtitle. Not focusable.
QWidget* header(const QString& title, const QString& subtitle);

// One section: the icon in an accent-tinted square, the title as given (the caller writes it in
// capitals by its language's rules), the optional subtitle, then `child` across the card's width.
QWidget* sectionCard(const QString& title, KitIcon icon, const QString& subtitle, QWidget* child);

// A tappable line: title, optional subtitle and a chevron.
FocusableTile* row(const QString& name, const QString& title, const QString& subtitle,
                   std::function<void()> onTap);

// A whole-row toggle: a tap anywhere (or select) calls `onChanged` with the negated value once.
FocusableTile* prefSwitch(const QString& name, const QString& title, const QString& subtitle,
                          bool value, std::function<void(bool)> onChanged);

// A full-width outlined button in the accent colour.
FocusableTile* ghostButton(const QString& name, const QString& label, std::function<void()> onTap);

// A small heading over a choice, with an optional hint under it.
QWidget* heading(const QString& title, const QString& hint = {});

// A line of muted text.
QWidget* note(const QString& text, const QString& name = {});

// A segmented choice: one chip per label, `selected` (or none) marked. More than two options
// below 560 px wrap two per line; otherwise one row of equal parts.
class OptionPair : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWrapBelow = 560;
  static constexpr int kChipHeight = 44;
  static constexpr int kGap = 8;

  OptionPair(const QString& name, QStringList labels, std::optional<int> selected,
             std::function<void(int)> onChosen, QWidget* parent = nullptr);
  QList<FocusableTile*> chips() const { return chips_; }
  // Whether the chips are laid out two per line at the current width.
  bool wraps() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool wrapsAt(int width) const;
  QList<FocusableTile*> chips_;
};

// The four accent swatches, 36 px circles 12 px apart.
QWidget* accentSwatches(int selected, std::function<void(int)> onChosen);

// The jump pills, wrapped onto as many lines as needed (8 px apart).
class JumpRow : public QWidget {
  Q_OBJECT
 public:
  struct Pill {
    QString label;
    KitIcon icon;
  };
  JumpRow(QList<Pill> pills, std::function<void(int)> onJump, QWidget* parent = nullptr);
  void setSelected(const std::optional<QString>& label);
  QList<FocusableTile*> tiles() const { return tiles_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int place(int width, bool apply) const;
  QList<FocusableTile*> tiles_;
  QList<QString> labels_;
};

// One playlist profile: its kind icon and name, "Xtream Codes" or "M3U Playlist" under it, the
// badge while active, and a separate 44 × 44 delete button.
QWidget* playlistRow(const QString& id, const QString& name, bool xtream, bool active,
                     const QString& badge, std::function<void()> onTap,
                     std::function<void()> onDelete);

}  // namespace settings_ui

}  // namespace orvane
