/*
 * Tests the EPG screen state and its free helpers (catch-up minutes, catch-up eligibility,
 * calendar day shifts, channel filtering) against a catalogue saved to storage and opened through
 * a test scope. The fixture wires EpgScreenState to fakes. Every day load is parked in loads_
 * until answerLoad releases it, catch-up URL requests and gate questions are recorded and given
 * canned answers, and pushed player arguments are collected. openCatalogue must run before
 * makeState, since it builds the scope that makeState reads, and TearDown drops the state before
 * the scope goes.
 */
#include "features/epg/epg_screen_state.h"

#include <QSignalSpy>

#include "core/errors/error_text.h"
#include "core/errors/network_exception.h"
#include "storage/catalog_cache.h"
#include "storage/profile_store.h"
#include "core/utils/guarded_task.h"
#include "core/utils/signal_wait.h"
#include "state/catalog_controller.h"
#include "state/dead_streams_controller.h"
#include "state/flag_provider.h"
#include "state/scope_fixture.h"
#include "state/setting_controllers.h"

using namespace orvane;
using namespace orvane::testing;

namespace {

// Builds a programme that runs from start for the given number of seconds; a zero or negative
// length puts the end at or before the start.
EpgProgram programme(const QString& title, const DateTime& start, qint64 seconds) {
  EpgProgram p;
  p.title = title;
  p.start = start;
  p.end = start.addSeconds(seconds);
  return p;
}

// Live channel in category "1" whose stream id equals its id; archive sets tvArchive, which
// offersCatchUp checks.
MediaItem epgChannel(const QString& id, const QString& name, bool archive = false) {
  MediaItem c;
  c.id = id;
  c.name = name;
  c.type = ContentType::live;
  c.streamId = id;
  c.categoryId = QStringLiteral("1");
  c.tvArchive = archive;
  return c;
}

// These coroutines hand back a canned value at once, so the fixture's lambdas can return the task
// types the state expects.
QCoro::Task<bool> grantAnswer(bool grant) { co_return grant; }

QCoro::Task<void> recordPush(QList<PlayerArgs>* pushed, PlayerArgs args) {
  pushed->append(std::move(args));
  co_return;
}

QCoro::Task<std::optional<QString>> urlFor(std::optional<QString> url) { co_return url; }

// One day load the test answers when it likes: released with programmes or a failure.
struct DayLoad {
  // Taken from the request, so tests can check which channel and local date each load was for.
  QString channelId;
  QDate date;
  // The flag the held coroutine waits on; it is owned here so that destroying the DayLoad with the
  // fixture ends any unanswered wait.
  std::unique_ptr<FlagProvider> release = std::make_unique<FlagProvider>();
  QList<EpgProgram> programmes;
  // When set, the released load throws a network exception with this message instead of returning
  // programmes.
  std::optional<QString> failure;
};

// Waits with no time limit until the flag turns true, then throws or returns whatever answerLoad
// stored in the DayLoad.
QCoro::Task<QList<EpgProgram>> heldLoad(DayLoad* load) {
  // A load the test never answers ends when its flag goes with the test, touching nothing more.
  FlagProvider* release = load->release.get();
  const bool answered = co_await waitFor(
      release, &FlagProvider::flagChanged, [release] { return release->state(); }, kNoLimit,
      Clock::system());
  if (!answered) throw OwnerGone();
  // The connectionRefused kind is what the failure test expects the pane's localized message to
  // come from.
  if (load->failure) throw NetworkException(*load->failure, ErrorKind::connectionRefused);
  co_return load->programmes;
}

class EpgScreenStateTest : public ScopeTest {
 protected:
  // The state goes before the scope whose controllers it was built from.
  void TearDown() override {
    state_.reset();
    ScopeTest::TearDown();
  }

  // Saves one Xtream playlist as active, with a snapshot of the given channels as its cached
  // catalogue, then builds the scope and waits until the catalogue controller holds a value.
  void openCatalogue(const QList<MediaItem>& channels) {
    const QString playlistId = QStringLiteral("p1");
    CatalogSnapshot s;
    s.liveCategories = {Category{QStringLiteral("1"), QStringLiteral("TR | Haber"), std::nullopt}};
    s.liveStreams = channels;
    s.fetchedAt = clock_.now();
    s.playlistId = playlistId;
    runTask(storage_->profiles().savePlaylists({xtreamProfile(playlistId, backend_.base())}));
    runTask(storage_->profiles().setActivePlaylistId(playlistId));
    runTask(storage_->catalogCache().saveCatalog(s));
    makeScope();
    scope_->catalog().start();
    ASSERT_TRUE(testkit::spinUntil([this] { return scope_->catalog().state().hasValue(); }));
  }

  // Each loadDay call appends a held DayLoad, so loads_ indexes follow request order. catchUpUrl
  // and unlock record their arguments and answer with catchUpUrl_ and grant_ as they stand at call
  // time.
  EpgScreenState& makeState() {
    StateScope& st = *scope_;
    state_ = std::make_unique<EpgScreenState>(EpgScreenState::Inputs{
        .catalog = st.catalog(),
        .filters = st.contentFilters(),
        .settings = st.appSettings(),
        .l10n = st.l10n(),
        .storage = storage_,
        .clock = clock_,
        .loadDay =
            [this](MediaItem c, DateTime day) {
              auto load = std::make_unique<DayLoad>();
              load->channelId = c.id;
              // The day is stored as its local calendar date, which the day-step test compares
              // with today plus an offset.
              load->date = day.toLocal().toQDateTime().date();
              DayLoad* held = load.get();
              // loads_ owns the DayLoad, so the pointer handed to heldLoad stays valid until the
              // fixture ends.
              loads_.push_back(std::move(load));
              return heldLoad(held);
            },
        .catchUpUrl =
            [this](MediaItem, int minutes, DateTime start) {
              catchUpAsked_.append({minutes, start});
              return urlFor(catchUpUrl_);
            },
        .unlock =
            [this](MediaItem c) {
              unlockAsked_.append(c);
              return grantAnswer(grant_);
            },
        .pushPlayer = [this](PlayerArgs args) { return recordPush(&pushed_, std::move(args)); },
    });
    return *state_;
  }

  // Answers a held load and lets its coroutine finish.
  void answerLoad(size_t index, QList<EpgProgram> programmes,
                  std::optional<QString> failure = std::nullopt) {
    loads_.at(index)->programmes = std::move(programmes);
    loads_.at(index)->failure = std::move(failure);
    loads_.at(index)->release->set(true);
    // Processing events lets the resumed coroutine hand its result to the state before the caller
    // checks the pane.
    QCoreApplication::processEvents();
  }

  QStringList shownNames() const {
    QStringList names;
    for (const MediaItem& c : state_->channels()) names << c.name;
    return names;
  }

  std::unique_ptr<EpgScreenState> state_;
  std::vector<std::unique_ptr<DayLoad>> loads_;
  QList<std::pair<int, DateTime>> catchUpAsked_;
  // Answer to every catch-up URL request; resetting it to nullopt means no archive address.
  std::optional<QString> catchUpUrl_ = QStringLiteral("http://127.0.0.1:9/timeshift/1.ts");
  // The gate's answer to every unlock question.
  bool grant_ = true;
  QList<PlayerArgs> pushed_;
  QList<MediaItem> unlockAsked_;  // what the gate was asked about, in order
};

// Under a minute, zero or negative lengths give 1. Seconds are truncated to whole minutes, so 90
// min 59 s gives 90. Six hours and more are held at 360.
TEST(CatchUpMinutesTest, WholeMinutesKeptWithinOneToSixHours) {
  const DateTime start = DateTime::local(2026, 5, 4, 20, 0);
  const struct {
    qint64 seconds;
    int minutes;
  } cases[] = {{0, 1}, {-600, 1}, {59, 1}, {60, 1}, {90 * 60 + 59, 90}, {8 * 3600, 360},
               {6 * 3600, 360}, {6 * 3600 - 1, 359}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(catchUpMinutes(start, start.addSeconds(c.seconds)), c.minutes);
  }
}

// Catch-up is offered only on an archive channel, and only once a programme's end has passed. Here
// the past programme ended an hour ago, the current one ends in half an hour, and the future one
// starts in an hour.
TEST(CatchUpOfferTest, OnlyProgrammesThatHaveAiredOnArchiveChannels) {
  const DateTime now = DateTime::local(2026, 5, 4, 20, 30);
  const EpgProgram past = programme(QStringLiteral("Sabah Haberleri"), now.addSeconds(-7200), 3600);
  const EpgProgram current = programme(QStringLiteral("Akşam Haberleri"), now.addSeconds(-1800), 3600);
  const EpgProgram future = programme(QStringLiteral("Gece Haberleri"), now.addSeconds(3600), 3600);
  const MediaItem archive = epgChannel(QStringLiteral("a"), QStringLiteral("Arşiv Kanal"), true);
  const MediaItem plain = epgChannel(QStringLiteral("b"), QStringLiteral("Düz Kanal"), false);
  EXPECT_TRUE(offersCatchUp(archive, past, now));
  EXPECT_FALSE(offersCatchUp(archive, current, now));
  EXPECT_FALSE(offersCatchUp(archive, future, now));
  for (const EpgProgram& p : {past, current, future}) EXPECT_FALSE(offersCatchUp(plain, p, now));
  // The start is on the air, the end is not; before its start it has not aired.
  EXPECT_FALSE(offersCatchUp(archive, current, current.start));
  EXPECT_TRUE(offersCatchUp(archive, current, current.end));
  EXPECT_FALSE(offersCatchUp(archive, future, future.start.addSeconds(-1)));
}

// TZ is switched to a zone with daylight saving, so the shift must count calendar days while
// keeping the wall-clock time.
TEST(ShiftedDayTest, CalendarDaysAcrossDaylightSavingChanges) {
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  // tzset makes the C library reread TZ so that local conversions use the new zone.
  tzset();
  const struct {
    DateTime from;
    int days;
    QDate date;
  } cases[] = {
      // The spring day has 23 hours: 24 hours on from 23:30 would skip 29 March.
      {DateTime::local(2026, 3, 28, 23, 30), 1, QDate(2026, 3, 29)},
      {DateTime::local(2026, 3, 30, 0, 30), -1, QDate(2026, 3, 29)},
      // The autumn day has 25 hours: 24 hours on from 00:30 would show 25 October again.
      {DateTime::local(2026, 10, 25, 0, 30), 1, QDate(2026, 10, 26)},
      {DateTime::local(2026, 10, 26, 23, 30), -1, QDate(2026, 10, 25)},
      {DateTime::local(2026, 12, 31, 12, 0), 1, QDate(2027, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toIsoString().toStdString());
    const QDateTime shifted = shiftedDay(c.from, c.days).toQDateTime();
    EXPECT_EQ(shifted.date(), c.date);
    // Each shift keeps the local time of day: 23:30, 00:30 or 12:00.
    EXPECT_EQ(shifted.time(), c.from.toQDateTime().time());
  }
  // The old TZ is put back, or removed if it was unset; this runs even after a failed EXPECT,
  // which does not leave the test.
  if (oldTz.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", oldTz);
  }
  tzset();
}

// The filter is trimmed and matched against names ignoring case. A blank or null filter keeps all
// three channels in order, and a word that matches no name keeps none.
TEST(FilterChannelsTest, IgnoresCaseAndSurroundingBlanks) {
  const QList<MediaItem> all = {epgChannel(QStringLiteral("1"), QStringLiteral("Haber Kanal 1")),
                                epgChannel(QStringLiteral("2"), QStringLiteral("Spor Kanal 2")),
                                epgChannel(QStringLiteral("3"), QStringLiteral("HABER Merkez"))};
  const auto names = [&](const QString& filter) {
    QStringList out;
    for (const MediaItem& c : filterChannels(all, filter)) out << c.name;
    return out;
  };
  EXPECT_EQ(names(QStringLiteral("  hAbEr ")),
            (QStringList{QStringLiteral("Haber Kanal 1"), QStringLiteral("HABER Merkez")}));
  EXPECT_EQ(names(QStringLiteral("   ")).size(), 3);
  EXPECT_EQ(names(QString()).size(), 3);
  EXPECT_TRUE(names(QStringLiteral("belgesel")).isEmpty());
}

TEST_F(EpgScreenStateTest, ListsTheCatalogueChannelsFilteredAtOnceAndNothingWithTheGuideOff) {
  MediaItem stray = epgChannel(QStringLiteral("x"), QStringLiteral("XXX Gece"));
  // It is in the same category as the others, so only its name decides that it is left out.
  stray.categoryId = QStringLiteral("1");
  openCatalogue({epgChannel(QStringLiteral("1"), QStringLiteral("Haber Kanal 1")),
                 epgChannel(QStringLiteral("2"), QStringLiteral("Spor Kanal 2")), stray});
  EpgScreenState& state = makeState();
  // A channel that looks adult outside an adult category is dropped.
  EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Haber Kanal 1"), QStringLiteral("Spor Kanal 2")}));
  state.setFilter(QStringLiteral(" SPOR "));
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Spor Kanal 2")});

  // Counts viewChanged across switching the guide off and back on, at least once for each switch.
  QSignalSpy changed(&state, &EpgScreenState::viewChanged);
  runTask(scope_->epgEnabled().setEnabled(false));
  EXPECT_FALSE(state.enabled());
  EXPECT_TRUE(state.channels().isEmpty());
  runTask(scope_->epgEnabled().setEnabled(true));
  EXPECT_TRUE(state.enabled());
  // The filter set before the guide was switched off still applies once it is back.
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Spor Kanal 2")});
  EXPECT_GE(changed.size(), 2);
}

TEST_F(EpgScreenStateTest, DayStepsReloadTheChannelAndRightRightLeftShowsTomorrow) {
  openCatalogue({epgChannel(QStringLiteral("1"), QStringLiteral("Haber Kanal 1"))});
  EpgScreenState& state = makeState();
  const QDate today = clock_.now().toLocal().toQDateTime().date();
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::noChannel);
  // Without a channel a step only moves the day.
  runTask(state.shiftDay(1));
  runTask(state.shiftDay(-1));
  EXPECT_TRUE(loads_.empty());
  EXPECT_EQ(state.day().toQDateTime().date(), today);

  // fireAndForget starts each coroutine without waiting, so each step starts a new load while
  // earlier ones still hang. The loads are for today, +1, +2 and then +1 again.
  fireAndForget(state.loadEpg(state.channels().first()), "load");
  fireAndForget(state.shiftDay(1), "right");
  fireAndForget(state.shiftDay(1), "right");
  fireAndForget(state.shiftDay(-1), "left");
  ASSERT_EQ(loads_.size(), 4u);
  EXPECT_EQ(loads_[0]->date, today);
  EXPECT_EQ(loads_[1]->date, today.addDays(1));
  EXPECT_EQ(loads_[2]->date, today.addDays(2));
  EXPECT_EQ(loads_[3]->date, today.addDays(1));
  // The shown day follows the last step even though no load has answered yet.
  EXPECT_EQ(state.day().toQDateTime().date(), today.addDays(1));
  for (const auto& load : loads_) EXPECT_EQ(load->channelId, QStringLiteral("1"));
}

TEST_F(EpgScreenStateTest, AnswerForAnEarlierChannelOrDayIsDropped) {
  openCatalogue({epgChannel(QStringLiteral("1"), QStringLiteral("Haber Kanal 1")),
                 epgChannel(QStringLiteral("2"), QStringLiteral("Spor Kanal 2"))});
  EpgScreenState& state = makeState();
  const DateTime now = clock_.now();
  fireAndForget(state.loadEpg(state.channels().at(0)), "first");
  fireAndForget(state.loadEpg(state.channels().at(1)), "second");
  // Channel 1's answer arrives after channel 2 was chosen, so the pane stays loading for channel
  // 2.
  answerLoad(0, {programme(QStringLiteral("Eski Yayın"), now, 3600)});
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::loading);
  EXPECT_EQ(state.channel()->id, QStringLiteral("2"));
  answerLoad(1, {programme(QStringLiteral("Maç Özeti"), now, 3600)});
  ASSERT_EQ(state.pane(), EpgScreenState::Pane::programmes);
  EXPECT_EQ(state.programs().first().title, QStringLiteral("Maç Özeti"));

  // A day step while a load runs: the old day's answer, even a failure, does not show.
  fireAndForget(state.shiftDay(1), "right");
  fireAndForget(state.shiftDay(1), "right");
  // Load 2 is for the first step's day, already replaced by the second step, so its failure is
  // ignored.
  answerLoad(2, {}, QStringLiteral("boom"));
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::loading);
  // Load 3 answers the current request, for two days on, and its programmes show.
  answerLoad(3, {programme(QStringLiteral("Yarın"), now.addSeconds(2 * 86400), 3600)});
  EXPECT_EQ(state.programs().first().title, QStringLiteral("Yarın"));
}

TEST_F(EpgScreenStateTest, AFailingOrEmptyDayEndsTheLoadingView) {
  openCatalogue({epgChannel(QStringLiteral("1"), QStringLiteral("Haber Kanal 1"))});
  EpgScreenState& state = makeState();
  fireAndForget(state.loadEpg(state.channels().first()), "load");
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::loading);
  answerLoad(0, {}, QStringLiteral("Connection refused by 127.0.0.1:9"));
  // The failure's message carries an address, but the pane shows the localized text for its kind.
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::failed);
  // The pane says what kind of failure it was, in the app's language, not the error's English.
  EXPECT_EQ(state.loadError(), state.l10n().t(errorTextKey(ErrorKind::connectionRefused)));
  EXPECT_FALSE(state.loadError().contains(QStringLiteral("127.0.0.1")));

  // A day step starts a new load and clears the earlier error.
  fireAndForget(state.shiftDay(1), "right");
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::loading);
  EXPECT_TRUE(state.loadError().isEmpty());
  // An empty answer gives the empty pane rather than an empty programme list.
  answerLoad(1, {});
  EXPECT_EQ(state.pane(), EpgScreenState::Pane::empty);
}

TEST_F(EpgScreenStateTest, LiveAndCatchUpPlayBehindTheGate) {
  openCatalogue({epgChannel(QStringLiteral("1"), QStringLiteral("Arşiv Kanal"), true)});
  EpgScreenState& state = makeState();
  fireAndForget(state.loadEpg(state.channels().first()), "load");
  // The programme began three hours ago and lasted 90 min 59 s, so it has aired and gives 90
  // catch-up minutes.
  const DateTime start = clock_.now().addSeconds(-3 * 3600);
  const EpgProgram past = programme(QStringLiteral("Belgesel Saati"), start, 90 * 60 + 59);
  answerLoad(0, {past});

  // Live play passes the gate because grant_ is true. It pushes the channel itself, with no stream
  // URL, no playlist and no catch-up flag.
  runTask(state.playLive());
  ASSERT_EQ(pushed_.size(), 1);
  EXPECT_EQ(pushed_[0].title, QStringLiteral("Arşiv Kanal"));
  EXPECT_FALSE(pushed_[0].catchUp);
  EXPECT_FALSE(pushed_[0].streamUrl.has_value());
  EXPECT_FALSE(pushed_[0].playlist.has_value());

  // The parental flag set here is found cleared once the catch-up has played.
  scope_->parentalUnlocked().set(true);
  runTask(state.playCatchUp(past));
  ASSERT_EQ(pushed_.size(), 2);
  EXPECT_EQ(pushed_[1].title, QStringLiteral("Belgesel Saati"));
  EXPECT_EQ(pushed_[1].item.id, QStringLiteral("1"));
  EXPECT_EQ(pushed_[1].streamUrl, catchUpUrl_);
  EXPECT_TRUE(pushed_[1].catchUp);
  ASSERT_EQ(catchUpAsked_.size(), 1);
  // catchUpMinutes truncates 90 min 59 s to 90, and the programme's start is passed on unchanged.
  EXPECT_EQ(catchUpAsked_[0].first, 90);
  EXPECT_TRUE(catchUpAsked_[0].second.isAtSameMomentAs(start));
  EXPECT_FALSE(scope_->parentalUnlocked().state());

  // What has not begun is never asked for, behind the gate or not.
  const EpgProgram later = programme(QStringLiteral("Gece Filmi"), clock_.now().addSeconds(60), 3600);
  scope_->parentalUnlocked().set(true);
  runTask(state.playCatchUp(later));
  EXPECT_EQ(catchUpAsked_.size(), 1);
  EXPECT_EQ(pushed_.size(), 2);
  scope_->parentalUnlocked().set(false);

  // No URL, or the gate refuses: nothing plays.
  catchUpUrl_.reset();
  runTask(state.playCatchUp(past));
  catchUpUrl_ = QStringLiteral("http://127.0.0.1:9/timeshift/2.ts");
  grant_ = false;
  runTask(state.playCatchUp(past));
  // With grant_ false, live play is refused as well, so the push count stays at two.
  runTask(state.playLive());
  EXPECT_EQ(pushed_.size(), 2);
}

// A playlist reordered while the guide shows a channel chosen from the earlier list (its rows are
// numbered by place): live and catch-up ask the gate about the row as the catalogue lists it now,
// and play that very row, whose lock the gate then finds.
TEST_F(EpgScreenStateTest, AChannelChosenBeforeAReorderIsCheckedAndPlayedAsItsRowNow) {
  // Rows are identified by their place (m3u_<place>) and each carries its own file URL, so a
  // reorder moves a channel to a different id.
  const auto row = [](int place, const char* name, const char* file) {
    MediaItem c;
    c.id = QStringLiteral("m3u_%1").arg(place);
    c.name = QLatin1String(name);
    c.type = ContentType::live;
    c.categoryId = QStringLiteral("1");
    c.streamUrl = QStringLiteral("http://127.0.0.1:9/") + QLatin1String(file);
    c.tvArchive = true;
    return c;
  };
  openCatalogue({row(0, "Kanal A", "a.ts"), row(1, "Kanal B", "b.ts")});
  EpgScreenState& state = makeState();
  const MediaItem chosen = state.channels().first();
  ASSERT_EQ(chosen.name, QStringLiteral("Kanal A"));
  fireAndForget(state.loadEpg(chosen), "load");
  const EpgProgram past = programme(QStringLiteral("Sabah"), clock_.now().addSeconds(-7200), 3600);
  answerLoad(0, {past});

  // The playlist now lists B first: A's row is m3u_1, and it is locked there.
  CatalogSnapshot reordered = scope_->catalog().state().valueOrNull()
                                  ? *scope_->catalog().state().valueOrNull()
                                  : CatalogSnapshot();
  reordered.liveStreams = {row(0, "Kanal B", "b.ts"), row(1, "Kanal A", "a.ts")};
  runTask(storage_->catalogCache().saveCatalog(reordered));
  // Binding another playlist id and then p1 again, and waiting for Kanal B on top, brings the
  // reordered cache into the state's channel list.
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("other")));
  runTask(scope_->catalog().bindPlaylist(QStringLiteral("p1")));
  ASSERT_TRUE(testkit::spinUntil([&] {
    return !state.channels().isEmpty() && state.channels().first().name == u"Kanal B";
  }));
  // Locks A's new row id, while the chosen channel still carries m3u_0.
  runTask(scope_->lockedChannels().setIds({QStringLiteral("m3u_1")}));

  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> play;
  } ways[] = {{"live", [&] { return state.playLive(); }},
              {"catch-up", [&] { return state.playCatchUp(past); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    unlockAsked_.clear();
    pushed_.clear();
    runTask(way.play());
    // The gate is asked once, about m3u_1 with A's URL, which is the row A sits in now, and the
    // player gets that same row.
    ASSERT_EQ(unlockAsked_.size(), 1);
    EXPECT_EQ(unlockAsked_[0].id, QStringLiteral("m3u_1"));
    EXPECT_EQ(unlockAsked_[0].streamUrl, row(1, "Kanal A", "a.ts").streamUrl);
    ASSERT_EQ(pushed_.size(), 1);
    EXPECT_EQ(pushed_[0].item.id, unlockAsked_[0].id);
    EXPECT_EQ(pushed_[0].item.streamUrl, unlockAsked_[0].streamUrl);
  }
}

}  // namespace
