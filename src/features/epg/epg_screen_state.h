#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/utils/date_time.h"
#include "core/utils/l10n.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/player_args.h"
#include "state/content_filters.h"

namespace orvane {

class AppSettings;
class AppStorage;
class CatalogController;
class Clock;
class L10nProvider;

// Whole minutes from start to end (the remainder dropped), kept within 1..360: what a catch-up
// request asks the panel for.
int catchUpMinutes(const DateTime& start, const DateTime& end);

// A programme offers catch-up on a channel with an archive once it has aired by `now`: neither
// the one on the air nor one still to come has an archive yet.
bool offersCatchUp(const MediaItem& channel, const EpgProgram& programme, const DateTime& now);

// The same local time `days` calendar days away; a daylight-saving change neither skips nor
// repeats a date as adding 24-hour steps would.
DateTime shiftedDay(const DateTime& day, int days);

// The channels whose lower-case name holds the filter, trimmed and in lower case; all of them for
// an empty filter.
QList<MediaItem> filterChannels(const QList<MediaItem>& channels, const QString& filter);

// The programme guide's decisions, without any widget: the channel list and its filter, the
// selected channel, the day shown and its programmes, live and catch-up play. Follows the
// providers it is given (a change rebuilds and emits viewChanged); every object given must outlive
// it. UI thread only.
class EpgScreenState : public QObject {
  Q_OBJECT

 public:
  struct Inputs {
    CatalogController& catalog;
    ContentFilters filters;
    AppSettings& settings;  // the guide setting
    L10nProvider& l10n;
    std::shared_ptr<AppStorage> storage;
    Clock& clock;
    // The programmes overlapping the local calendar day of the date, sorted by start.
    std::function<QCoro::Task<QList<EpgProgram>>(MediaItem, DateTime)> loadDay;
    // The panel's catch-up URL, or none when one cannot be made.
    std::function<QCoro::Task<std::optional<QString>>(MediaItem, int, DateTime)> catchUpUrl;
    // The parental gate: true when the channel may play.
    std::function<QCoro::Task<bool>(MediaItem)> unlock;
    // Shows the player with these arguments; completes once it is shown.
    std::function<QCoro::Task<void>(PlayerArgs)> pushPlayer;
  };

  // What the programme pane shows, first case that applies.
  enum class Pane { noChannel, loading, failed, empty, programmes };

  explicit EpgScreenState(Inputs inputs, QObject* parent = nullptr);
  ~EpgScreenState() override;

  bool enabled() const;
  L10n l10n() const;
  // The filtered channel list; empty without a catalogue.
  const QList<MediaItem>& channels() const { return shown_; }
  const std::optional<MediaItem>& channel() const { return channel_; }
  const DateTime& day() const { return day_; }
  const QList<EpgProgram>& programs() const { return programs_; }
  Pane pane() const;
  // The failure of the last day load, when it failed.
  const QString& loadError() const { return loadError_; }
  DateTime now() const;

  void setFilter(const QString& text);
  // Selects the channel and loads its programmes for the day shown. An answer that arrives after
  // another channel or day was chosen is dropped.
  QCoro::Task<void> loadEpg(MediaItem channel);
  // Moves the day by whole calendar days and reloads the selected channel.
  QCoro::Task<void> shiftDay(int days);
  // The selected channel live, behind the parental gate.
  QCoro::Task<void> playLive();
  // A programme of the selected channel as catch-up, behind the parental gate.
  QCoro::Task<void> playCatchUp(EpgProgram programme);

 Q_SIGNALS:
  void viewChanged();
  // Only the channel list changed (filter, catalogue, visibility).
  void channelsChanged();

 private:
  // The channel chosen, as the catalogue lists it now; none once it no longer does.
  std::optional<MediaItem> channelNow() const;
  void rebuildChannels();

  Inputs in_;
  QList<MediaItem> all_;
  QList<MediaItem> shown_;
  QString filter_;
  std::optional<MediaItem> channel_;
  QList<EpgProgram> programs_;
  bool loading_ = false;
  bool failed_ = false;
  QString loadError_;
  DateTime day_;
  int loadGeneration_ = 0;
};

}  // namespace orvane
