#pragma once

#include <QLocale>
#include <QWidget>

#include "features/epg/epg_screen_state.h"

class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class AppRouter;
class CatalogView;
class EmptyView;
class KitLabel;
struct ParentalGate;

// The programme guide ("/epg"): with the guide setting off only a notice and the way to the
// settings; else the filtered channel list on the left and one day of the chosen channel's
// programmes on the right, the day moved with the chevrons of the header.
class EpgScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    // What the page's state follows; its unlock and pushPlayer are filled here.
    EpgScreenState::Inputs state;
    ParentalGate& gate;
    AppRouter& router;
  };

  explicit EpgScreen(Inputs inputs, QWidget* parent = nullptr);
  ~EpgScreen() override;

  EpgScreenState& state() const { return *state_; }
  CatalogView* channelList() const { return channelList_; }

  // Programme times and the day of the header, written for `locale`.
  static QString timeText(const DateTime& value, const QLocale& locale);
  static QString dayText(const DateTime& value, const QLocale& locale);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildDisabledPage();
  QWidget* buildGuidePage();
  void goBack();
  void rebuild();
  void rebuildChannels();
  void rebuildPane();
  QWidget* makeProgrammeRow(const EpgProgram& programme, bool offersCatchUp, bool onNow);

  AppRouter& router_;
  EpgScreenState* state_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* disabledPage_ = nullptr;
  QWidget* guidePage_ = nullptr;
  KitLabel* dayLabel_ = nullptr;
  QStackedWidget* channelStack_ = nullptr;
  CatalogView* channelList_ = nullptr;
  QWidget* noChannels_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  QWidget* paneMessage_ = nullptr;
  QWidget* programmes_ = nullptr;
  QVBoxLayout* programmeRows_ = nullptr;
  bool firstChannels_ = true;
  bool focusListOnShow_ = false;
};

}  // namespace orvane
