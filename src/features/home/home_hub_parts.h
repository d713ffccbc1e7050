#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/home/home_hub_logic.h"
#include "ui/kit_icons.h"

class QHBoxLayout;
class QScrollArea;

namespace orvane {

class BusyBar;
class FocusableTile;
class HubIconButton;
class KitLabel;
class NetworkImage;

// The pieces of the home hub page. Each shows what it is given and hands taps to callbacks.
namespace hub {

// The accent disc with a play mark in the middle of the live door; a pointer control only.
class PlayButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit PlayButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A door's face: a picture behind a dark gradient, the title in the accent, a hint and, for the
// live door, the now line and a caption at the bottom. The live door carries the accent frame.
class DoorFace : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString title;
    QString hint;
    QString nowLine;  // live door only
    QString caption;  // live door only
  };

  DoorFace(bool live, QWidget* parent = nullptr);
  void setTexts(Texts texts);
  // The background: covered (filling) or contained (whole), none for an empty address.
  void setPicture(const QString& url, bool contain);
  const Texts& texts() const { return texts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class DoorOverlay;
  bool live_;
  Texts texts_;
  NetworkImage* picture_ = nullptr;
  NetworkImage* contained_ = nullptr;
  QWidget* overlay_ = nullptr;
};

// The page's header row.
class Header : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> back;
    std::function<void()> search;
    std::function<void()> notifications;
    std::function<void()> switchPlaylist;
  };
  Header(Actions actions, QWidget* parent = nullptr);
  // Rebuilt in place for a new shape, name, tooltip or count.
  void update(bool compact, const QString& name, const QString& bellTooltip, int unread,
              const QString& searchTooltip, const QString& switchTooltip);
  HubIconButton* button(int index) const { return buttons_.value(index); }
  const QString& name() const { return name_; }

 private:
  Actions actions_;
  QHBoxLayout* row_ = nullptr;
  QList<HubIconButton*> buttons_;
  KitLabel* nameLabel_ = nullptr;
  QWidget* brand_ = nullptr;
  std::optional<bool> compact_;
  QString name_;
  QString bellTooltip_;
  QString searchTooltip_;
  QString switchTooltip_;
};

// One entry of the continue strip: picture, badge, title, category line, progress bar, and the
// round remove button at the top left (a tile of its own).
class ContinueTile : public QWidget {
  Q_OBJECT
 public:
  ContinueTile(const WatchProgress& entry, const QString& badge, const QString& category,
               ContinueTileSize size, std::function<void()> onResume,
               std::function<void()> onRemove, QWidget* parent = nullptr);
  FocusableTile* tile() const { return tile_; }
  FocusableTile* removeButton() const { return remove_; }

 private:
  FocusableTile* tile_ = nullptr;
  FocusableTile* remove_ = nullptr;
};

// The strip's heading, "see all" and the scrolling row of tiles.
class ContinueStrip : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString title;
    QString seeAll;
  };
  ContinueStrip(std::function<void()> onSeeAll, QWidget* parent = nullptr);

  // Replaces the tiles when the entries, their texts or the tile size changed.
  void setEntries(const QList<WatchProgress>& entries, const QStringList& badges,
                  const QStringList& categories, ContinueTileSize size, const Texts& texts,
                  std::function<void(const WatchProgress&)> onResume,
                  std::function<void(const WatchProgress&)> onRemove);
  QList<ContinueTile*> tiles() const { return tiles_; }
  FocusableTile* seeAll() const { return seeAll_; }

 private:
  std::function<void()> onSeeAll_;
  KitLabel* title_ = nullptr;
  FocusableTile* seeAll_ = nullptr;
  KitLabel* seeAllLabel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* row_ = nullptr;
  QList<ContinueTile*> tiles_;
  QStringList shownKey_;
};

// The door area: the doors, the action row and the strip, placed by the hub's arithmetic.
class DoorArea : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> openLive;
    std::function<void()> playHero;
    std::function<void()> movies;
    std::function<void()> series;
    std::function<void()> favorites;
    std::function<void()> multiview;
    std::function<void()> settings;
    std::function<void()> seeAll;
  };
  DoorArea(Actions actions, QWidget* parent = nullptr);

  DoorFace* liveFace() const { return liveFace_; }
  DoorFace* movieFace() const { return movieFace_; }
  DoorFace* seriesFace() const { return seriesFace_; }
  ContinueStrip* strip() const { return strip_; }
  FocusableTile* door(int index) const { return doors_.value(index); }
  FocusableTile* action(int index) const { return actions_.value(index); }
  void setActionLabels(const QStringList& labels);

  void setShape(bool stacked, bool tall, bool hasEntries);
  HubAreaLayout layout() const;
  // Where the mini player card lies, in window coordinates, or none. A card that reaches into the
  // action row from below shortens the doors so that the row stays clear of it: its buttons are
  // then in sight and within reach of the keys.
  void setCover(std::optional<QRectF> cover);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void placePlay();
  double rowIntoCover(double rowTop, double rowBottom, double left, double width) const;

  bool stacked_ = false;
  bool tall_ = false;
  bool hasEntries_ = false;
  DoorFace* liveFace_ = nullptr;
  DoorFace* movieFace_ = nullptr;
  DoorFace* seriesFace_ = nullptr;
  PlayButton* play_ = nullptr;
  QList<FocusableTile*> doors_;
  QList<FocusableTile*> actions_;
  QList<QWidget*> actionFaces_;
  ContinueStrip* strip_ = nullptr;
  std::optional<QRectF> cover_;
};

// The footer: the loading bar and the expiry line with the playlist name.
class Footer : public QWidget {
  Q_OBJECT
 public:
  explicit Footer(QWidget* parent = nullptr);
  void update(const QString& label, const QString& expiry, const QString& name, bool loading,
              bool compact);
  QString text() const;

 private:
  BusyBar* bar_ = nullptr;
  KitLabel* first_ = nullptr;
  KitLabel* second_ = nullptr;
};

}  // namespace hub
}  // namespace orvane
