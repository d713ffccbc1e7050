#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "features/multiview/multi_view_slots.h"
#include "models/media_item.h"
#include "state/content_filters.h"

namespace orvane {

class AppStorage;
class CatalogController;
class FocusableTile;
class L10nProvider;
class PlaybackController;
struct ParentalGate;

namespace multiview {
class TileFace;
}

// Two or four live channels side by side, each tile with an engine of its own. Opening the
// screen ends the app's playback session; no tile ever becomes that session. A tile is picked
// from the live channels (without adult ones while they are hidden, without dead ones while
// those are hidden) through the searchable picker and the parental gate.
class MultiViewScreen : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    CatalogController& catalog;
    ContentFilters filters;
    std::shared_ptr<AppStorage> storage;  // the active profile's id
    L10nProvider& l10n;
    ParentalGate& gate;
    PlaybackController& playback;
    MultiViewSlots::Deps engines;
    std::function<void()> leave;  // the header's back button
  };

  explicit MultiViewScreen(Inputs inputs, QWidget* parent = nullptr);
  ~MultiViewScreen() override;

  MultiViewSlots& slots() { return *slots_; }
  QList<FocusableTile*> tiles() const { return tiles_; }
  QList<FocusableTile*> gridChoices() const { return gridChoices_; }
  // The channels a pick offers now, in catalogue order.
  QList<MediaItem> pickableChannels() const;
  // What tile `index` shows as text: its message, else its channel's name, else empty.
  QString tileMessage(int index) const;
  QString tileName(int index) const;
  bool tileShowsVideo(int index) const;

  // Chooses and starts a channel in tile `index`.
  QCoro::Task<void> pickChannel(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutTiles();
  void refreshTile(int index);
  void refreshGridChoices();
  QString t(const char* key) const;

  Inputs in_;
  std::unique_ptr<MultiViewSlots> slots_;
  QWidget* body_ = nullptr;
  QList<FocusableTile*> tiles_;
  QList<multiview::TileFace*> faces_;
  QList<FocusableTile*> gridChoices_;
};

}  // namespace orvane
