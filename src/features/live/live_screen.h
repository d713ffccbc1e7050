#pragma once

#include <QWidget>

#include <functional>

#include "features/live/live_screen_state.h"

class QStackedLayout;

namespace orvane {

class AppRouter;
class ErrorView;
class LiveTvBrowse;
class LoadingView;
struct LiveTvBrowseInputs;
class PlaybackController;
struct ParentalGate;

// The live TV page ("/live"): the loading and error states of the catalogue, else the country
// rail and the channel pane drawn from LiveScreenState. Channel up and Page Up open the next
// channel of the list, channel down and Page Down the previous one, wherever the focus is inside
// the page.
class LiveScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    // What the page's state follows; its playing item, unlock and pushPlayer are filled here.
    LiveScreenState::Inputs state;
    PlaybackController& playback;
    ParentalGate& gate;
    AppRouter& router;
    // Makes the community alert banner shown above the hero; none when empty.
    std::function<QWidget*()> makeBanner;
  };

  explicit LiveScreen(Inputs inputs, QWidget* parent = nullptr);
  ~LiveScreen() override;

  LiveScreenState& state() const { return *state_; }
  LiveTvBrowse* browse() const { return browse_; }

 private:
  void rebuild();
  LiveTvBrowseInputs browseInputs();
  void removeRecent(const MediaItem& channel);
  void clearRecents();

  AppRouter& router_;
  LiveScreenState* state_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  LoadingView* loading_ = nullptr;
  ErrorView* error_ = nullptr;
  ErrorText errorMessage_;
  LiveTvBrowse* browse_ = nullptr;
  std::function<QWidget*()> makeBanner_;
  std::function<void()> retry_;
};

}  // namespace orvane
