/*
 * Checks the pure player_sheets functions that build the rows of the player's choice sheets, from
 * track labels to aspect cards. Each builder returns ChoiceItem rows with a label, an optional
 * subtitle, a value and a selected flag. labels() and marked() reduce those rows to their texts
 * and to the indices of selected rows. Most tests pass kKeys, an L10n with no table, so the
 * expected texts are the translation keys themselves. The language and digit tests build an L10n
 * with a locale instead.
 */
#include "features/player/player_sheet_rows.h"

#include <gtest/gtest.h>

using namespace orvane;
namespace ps = orvane::player_sheets;

namespace {

// Builds a MediaTrack with just the fields the label code reads. A zero size or bitrate and an
// empty title or language stand for absent, as the label cases show.
MediaTrack track(QString id, int w = 0, int h = 0, qint64 bitrate = 0, QString title = {},
                 QString language = {}) {
  MediaTrack t;
  t.id = std::move(id);
  t.width = w;
  t.height = h;
  t.bitrate = bitrate;
  t.title = std::move(title);
  t.language = std::move(language);
  return t;
}

template <typename T>
QStringList labels(const QList<ChoiceItem<T>>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.label;
  return out;
}

template <typename T>
QList<int> marked(const QList<ChoiceItem<T>>& rows) {
  // Gives the indices of rows whose selected flag is set, so a test can check that one row, or
  // none, is marked.
  QList<int> out;
  for (int i = 0; i < rows.size(); ++i)
    if (rows.at(i).selected) out << i;
  return out;
}

const L10n kKeys;  // no table: every text is its key

// Video labels join height as p (or width as w when there is no height), bitrate in kbps and title
// with a middle dot, else the id; 1499 bps shows as 1 kbps. Other labels join title and language
// name, else the id.
TEST(PlayerSheetRows, TrackLabels) {
  const struct {
    MediaTrack track;
    const char* video;
    const char* other;
  } cases[] = {
      {track("1", 1920, 1080, 4'500'000, "Main"), "1080p · 4500 kbps · Main", "Main"},
      {track("2", 640), "640w", "2"},
      {track("3"), "3", "3"},
      {track("4", 0, 0, 1499, {}, "tur"), "1 kbps", "Turkish"},
      {track("5", 0, 0, 0, "Director", "eng"), "Director", "Director · English"},
  };
  // No table and the en locale, so language names come out in English.
  const L10n english({}, QStringLiteral("en"));
  for (const auto& c : cases) {
    EXPECT_EQ(ps::videoTrackLabel(c.track), QString::fromUtf8(c.video)) << c.track.id.toStdString();
    EXPECT_EQ(ps::trackLabel(c.track, english), QString::fromUtf8(c.other))
        << c.track.id.toStdString();
  }
}

// A track's language is named in the viewer's language; a code that names no known language
// shows as it is.
TEST(PlayerSheetRows, TrackLanguagesAreNamedInTheViewersLanguage) {
  const struct {
    const char* code;
    const char* viewer;
    const char* shown;
  } cases[] = {
      {"tur", "tr", "Türkçe"},      {"tur", "en", "Turkish"},      {"tur", "de", "Türkisch"},
      {"tur", "ar", "التركية"},     {"tr", "en", "Turkish"},       {"eng", "tr", "İngilizce"},
      {"ger", "de", "Deutsch"},     {"deu", "en", "German"},       {"ara", "tr", "Arapça"},
      {"fre", "de", "Französisch"}, {"pt-BR", "en", "Portuguese"}, {"ENG", "en", "English"},
      {"und", "en", "und"},         {"mul", "tr", "mul"},          {"qaa", "de", "qaa"},
      {"zz", "ar", "zz"},
  };
  // The cases cover both three-letter forms (ger and deu), a two-letter code, a region suffix and
  // upper case. Codes such as und, mul, qaa and zz are echoed unchanged.
  for (const auto& c : cases) {
    const L10n viewer({}, QLatin1String(c.viewer));
    EXPECT_EQ(ps::trackLabel(track("1", 0, 0, 0, {}, QLatin1String(c.code)), viewer),
              QString::fromUtf8(c.shown))
        << c.code << " for " << c.viewer;
  }
}

TEST(PlayerSheetRows, QualityRowsOfferContainersOnlyWhenAskedAndMarkTheChoice) {
  MediaTracks tracks;
  tracks.video = {track("auto"), track("no")};
  // The track auto becomes an auto row and the track no is dropped. Without formats that leaves
  // one row, and it is marked.
  const auto live = ps::qualityRows(tracks, QStringLiteral("auto"), false, kKeys);
  EXPECT_EQ(labels(live), QStringList({"auto"}));
  EXPECT_EQ(marked(live), QList<int>({0}));

  tracks.video << track("7", 1280, 720);
  // With formats on, MP4, MKV, M3U8 and TS follow the real tracks. fmt:mkv marks MKV at index 3,
  // whose pick carries only the container. A track row's pick carries only its id.
  const auto film = ps::qualityRows(tracks, QStringLiteral("fmt:mkv"), true, kKeys);
  // The 1280x720 track is labelled 720p.
  EXPECT_EQ(labels(film), QStringList({"auto", "720p", "MP4", "MKV", "M3U8", "TS"}));
  EXPECT_EQ(marked(film), QList<int>({3}));
  EXPECT_EQ(film.at(3).subtitle, QStringLiteral("format"));
  EXPECT_EQ(film.at(3).value, (ps::QualityPick{std::nullopt, QStringLiteral("mkv")}));
  EXPECT_EQ(film.at(1).value, (ps::QualityPick{QStringLiteral("7"), std::nullopt}));
  EXPECT_EQ(marked(ps::qualityRows(tracks, QStringLiteral("7"), true, kKeys)), QList<int>({1}));
}

TEST(PlayerSheetRows, SubtitleAndAudioRows) {
  MediaTracks tracks;
  tracks.subtitle = {track("no"), track("auto"), track("2", 0, 0, 0, "Forced", "deu")};
  tracks.audio = {track("auto"), track("1", 0, 0, 0, {}, "eng")};
  tracks.subtitleInUse = QStringLiteral("2");
  tracks.audioInUse = QStringLiteral("1");

  // With the flag set, the rows start with a pick-from-file entry whose value is kPickFileMarker.
  // The track in use (2) is marked at index 3 and labelled with its title and language name.
  const auto on = ps::subtitleRows(tracks, true, kKeys);
  EXPECT_EQ(labels(on),
            QStringList({"subtitle_from_file", "subtitles_off", "auto", "Forced · German"}));
  EXPECT_EQ(on.at(0).value, ps::kPickFileMarker);
  EXPECT_EQ(marked(on), QList<int>({3}));
  EXPECT_EQ(marked(ps::subtitleRows(tracks, false, kKeys)), QList<int>({1}));

  const auto audio = ps::audioRows(tracks, kKeys);
  // auto keeps its key as label, and eng is named English. The track in use, 1, is marked.
  EXPECT_EQ(labels(audio), QStringList({"auto", "English"}));
  EXPECT_EQ(marked(audio), QList<int>({1}));

  // The subtitle button: the first real track, else auto; off is "no".
  EXPECT_EQ(ps::subtitleToggleTarget(tracks, true), "2");
  EXPECT_EQ(ps::subtitleToggleTarget(tracks, false), "no");
  tracks.subtitle = {track("no"), track("auto")};
  EXPECT_EQ(ps::subtitleToggleTarget(tracks, true), "auto");
}

TEST(PlayerSheetRows, SpeedSleepAndListRows) {
  // Rates 1, 2, 3 and 5 are offered and 2.0 is marked. Under ar the digits become Arabic-Indic
  // while the x stays.
  const auto speeds = ps::speedRows(2.0, L10n({}, QStringLiteral("en")));
  EXPECT_EQ(labels(speeds), QStringList({"1x", "2x", "3x", "5x"}));
  EXPECT_EQ(marked(speeds), QList<int>({1}));
  EXPECT_EQ(labels(ps::speedRows(2.0, L10n({}, QStringLiteral("ar")))),
            QString::fromUtf16(u"\u0661x \u0662x \u0663x \u0665x").split(u' '));

  // A small table with the three keys these rows use. {n} in sleep_minutes is replaced by the
  // minute count.
  const L10n texts(TranslationTable{{QStringLiteral("sleep_minutes"), QStringLiteral("{n} min")},
                                    {QStringLiteral("sleep_timer_off"), QStringLiteral("Off")},
                                    {QStringLiteral("channel_list"), QStringLiteral("Channels")}});
  const auto idle = ps::sleepRows(false, texts);
  EXPECT_EQ(labels(idle), QStringList({"Off", "15 min", "30 min", "45 min", "60 min", "90 min"}));
  EXPECT_EQ(marked(idle), QList<int>({0}));
  // While a sleep timer runs, no row is marked, not even Off.
  EXPECT_TRUE(marked(ps::sleepRows(true, texts)).isEmpty());

  // true picks channel_list and false picks episode_list, and the count follows in brackets.
  EXPECT_EQ(ps::listTitle(true, 12, texts), "Channels (12)");
  EXPECT_EQ(ps::listTitle(false, 3, kKeys), "episode_list (3)");
}

TEST(PlayerSheetRows, CatchUpRowsAndArchiveLength) {
  const auto programme = [](int hours, int minutes, int seconds) {
    EpgProgram p;
    p.title = QStringLiteral("Test Show");
    p.start = DateTime::local(2026, 12, 15, 9, 5);
    p.end = p.start.addSeconds(hours * 3600 + minutes * 60 + seconds);
    return p;
  };
  // Eight hours (480) comes out as 360, a zero-length programme as 1, and 1:30:59 as 90 whole
  // minutes.
  EXPECT_EQ(ps::catchUpMinutes(programme(8, 0, 0)), 360);
  EXPECT_EQ(ps::catchUpMinutes(programme(0, 0, 0)), 1);
  EXPECT_EQ(ps::catchUpMinutes(programme(1, 30, 59)), 90);
  const auto rows = ps::catchUpRows({programme(1, 0, 0)}, L10n());
  ASSERT_EQ(rows.size(), 1);
  // The subtitle is the start and end in 24-hour time, and the ar locale swaps the digits.
  EXPECT_EQ(rows.at(0).subtitle, QStringLiteral("09:05 - 10:05"));
  EXPECT_EQ(ps::catchUpRows({programme(1, 0, 0)}, L10n({}, QStringLiteral("ar"))).at(0).subtitle,
            QString::fromUtf16(u"٠٩:٠٥ - ١٠:٠٥"));
  EXPECT_TRUE(marked(rows).isEmpty());

  // Only what has aired can be replayed: not what is on, not what is still to come.
  const DateTime now = DateTime::local(2026, 12, 15, 12, 0);
  const auto slot = [](const char* title, DateTime start, int minutes) {
    EpgProgram p;
    p.title = QString::fromUtf8(title);
    p.start = start;
    p.end = start.addSeconds(minutes * 60);
    return p;
  };
  // Around noon: ended finished an hour ago, ends now finishes exactly at now and still counts as
  // aired. on air and starts now are not done yet, later has not started, and backwards ends
  // before it starts; all four are left out.
  const QList<EpgProgram> day = {
      slot("ended", now.addSeconds(-7200), 60),   slot("ends now", now.addSeconds(-3600), 60),
      slot("on air", now.addSeconds(-600), 60),   slot("starts now", now, 60),
      slot("later", now.addSeconds(3600), 60),    slot("backwards", now.addSeconds(600), -60),
  };
  QStringList aired;
  for (const EpgProgram& p : ps::airedProgrammes(day, now)) aired << p.title;
  EXPECT_EQ(aired, QStringList({"ended", "ends now"}));
}

TEST(PlayerSheetRows, TheCastSheetHereOffersMirroringOnly) {
  // With both flags off and no device name, only screen mirroring is offered, with a hint.
  const auto here = ps::castRows(false, false, std::nullopt, kKeys);
  ASSERT_EQ(here.size(), 1);
  EXPECT_EQ(here.at(0).value, ps::CastDestination::mirror);
  EXPECT_EQ(here.at(0).label, "cast_screen_mirror");
  EXPECT_EQ(here.at(0).subtitle, QStringLiteral("cast_mirror_hint"));
  // While casting to a named device, stop comes first, carries the device name as subtitle and is
  // marked.
  const auto casting = ps::castRows(true, true, QStringLiteral("Living Room"), kKeys);
  EXPECT_EQ(labels(casting), QStringList({"cast_stop", "cast_chromecast", "cast_screen_mirror"}));
  EXPECT_EQ(casting.at(0).subtitle, QStringLiteral("Living Room"));
  EXPECT_EQ(marked(casting), QList<int>({0}));
}

TEST(PlayerSheetRows, AspectCardsAndPreviews) {
  EXPECT_EQ(ps::aspectModes().size(), 7);
  const struct {
    double width;
    bool landscape;
    int columns;
    double card;
  } grids[] = {{600, false, 4, 144}, {600, true, 7, (600 - 48) / 7.0}, {620, false, 7, (620 - 48) / 7.0}};
  for (const auto& g : grids) {
    const int columns = ps::aspectColumns(g.width, g.landscape);
    EXPECT_EQ(columns, g.columns) << g.width << g.landscape;
    EXPECT_DOUBLE_EQ(ps::aspectCardWidth(g.width, columns), g.card) << g.width << g.landscape;
  }
  const QRectF frame(0, 0, 200, 90);
  // In a 200x90 frame, fit gives 156x77.4 at 22,6.3 and fill gives the frame itself. stretch gives
  // 216 wide, 8 past each side, and 4:3 gives 120x90 at 40.
  EXPECT_EQ(ps::aspectPreviewBlock(PlayerAspectMode::fit, frame), QRectF(22, 6.3, 156, 77.4));
  EXPECT_EQ(ps::aspectPreviewBlock(PlayerAspectMode::fill, frame), frame);
  EXPECT_EQ(ps::aspectPreviewBlock(PlayerAspectMode::stretch, frame), QRectF(-8, 0, 216, 90));
  EXPECT_EQ(ps::aspectPreviewBlock(PlayerAspectMode::r4_3, frame), QRectF(40, 0, 120, 90));
}

}  // namespace
