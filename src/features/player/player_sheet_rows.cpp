/*
 * Builds the rows of the player's choice sheets (speed, quality, subtitles, audio, sleep timer,
 * catch-up, cast) and the sizes for the aspect panel, all as plain values with no widgets. Each
 * row is a ChoiceItem filled in the order value, label, optional second line, then a flag set on
 * the row matching the current choice. The track sheets drop the "auto" and "no" ids found in the
 * engine's track lists and add their own rows for those. The aspect functions work together:
 * aspectModes gives the order, aspectColumns and aspectCardWidth size the cards, and
 * aspectPreviewBlock draws each mode's picture inside a card.
 */
#include "features/player/player_sheet_rows.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

#include "core/utils/language_names.h"
#include "features/player/player_overlay_rules.h"

namespace orvane::player_sheets {

namespace {

// Joins the parts of both track labels, so video, audio and subtitle rows read the same way.
const QString kSeparator = QStringLiteral(" · ");

// The engine lists "auto" and "no" next to real tracks; they name modes, not tracks, and each
// sheet adds its own row for them.
bool isPseudo(const MediaTrack& track) { return track.id == u"auto" || track.id == u"no"; }

// Zero-padded 24-hour time, e.g. 9:05 gives "09:05".
QString clockText(const DateTime& at) {
  return QStringLiteral("%1:%2")
      .arg(at.hour(), 2, 10, QLatin1Char('0'))
      .arg(at.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// Only the four fixed rates are offered, and the match is exact, so a current rate of 1.5 leaves
// no row marked.
QList<ChoiceItem<double>> speedRows(double rate, const L10n& l10n) {
  QList<ChoiceItem<double>> rows;
  for (const double value : {1.0, 2.0, 3.0, 5.0})
    rows.push_back({value, player_overlay::rateLabel(value, l10n), std::nullopt, value == rate});
  return rows;
}

// Height wins over width. The bitrate is in bits per second, rounded to kbps: 4,499,600 gives 4500
// kbps.
QString videoTrackLabel(const MediaTrack& track) {
  QStringList parts;
  if (track.height > 0) {
    parts << QStringLiteral("%1p").arg(track.height);
  } else if (track.width > 0) {
    parts << QStringLiteral("%1w").arg(track.width);
  }
  if (track.bitrate > 0)
    parts << QStringLiteral("%1 kbps").arg(std::llround(double(track.bitrate) / 1000.0));
  if (!track.title.isEmpty()) parts << track.title;
  return parts.isEmpty() ? track.id : parts.join(kSeparator);
}

// languageName returning empty means the code is unknown, so the raw code is shown instead.
QString trackLabel(const MediaTrack& track, const L10n& l10n) {
  QStringList parts;
  if (!track.title.isEmpty()) parts << track.title;
  if (!track.language.isEmpty()) {
    const QString name = languageName(track.language, l10n.language());
    parts << (name.isEmpty() ? track.language : name);
  }
  return parts.isEmpty() ? track.id : parts.join(kSeparator);
}

// `choice` is matched as "auto", a video track id, or "fmt:" followed by a container, so "fmt:mkv"
// marks the MKV row. The auto row carries an empty QualityPick; format rows show the upper-cased
// container with a "format" hint.
QList<ChoiceItem<QualityPick>> qualityRows(const MediaTracks& tracks, const QString& choice,
                                           bool offerFormats, const L10n& l10n) {
  QList<ChoiceItem<QualityPick>> rows;
  rows.push_back({QualityPick{}, l10n.t(QStringLiteral("auto")), std::nullopt, choice == u"auto"});
  for (const MediaTrack& track : tracks.video) {
    if (isPseudo(track)) continue;
    rows.push_back(
        {QualityPick{track.id, std::nullopt}, videoTrackLabel(track), std::nullopt, choice == track.id});
  }
  if (offerFormats) {
    for (const QString& format : kFormats)
      rows.push_back({QualityPick{std::nullopt, format}, format.toUpper(),
                      l10n.t(QStringLiteral("format")), choice == QStringLiteral("fmt:") + format});
  }
  return rows;
}

// Row order is: pick a file (never marked), off, auto, then the real tracks. While subtitles are
// on and subtitleInUse matches none of these ids, no row is marked.
QList<ChoiceItem<QString>> subtitleRows(const MediaTracks& tracks, bool subsOn, const L10n& l10n) {
  QList<ChoiceItem<QString>> rows;
  rows.push_back({kPickFileMarker, l10n.t(QStringLiteral("subtitle_from_file")), std::nullopt, false});
  rows.push_back({QStringLiteral("no"), l10n.t(QStringLiteral("subtitles_off")), std::nullopt, !subsOn});
  rows.push_back({QStringLiteral("auto"), l10n.t(QStringLiteral("auto")), std::nullopt,
                  subsOn && tracks.subtitleInUse == u"auto"});
  for (const MediaTrack& track : tracks.subtitle) {
    if (isPseudo(track)) continue;
    rows.push_back({track.id, trackLabel(track, l10n), std::nullopt,
                    subsOn && tracks.subtitleInUse == track.id});
  }
  return rows;
}

// Turning on picks the first real track in list order and falls back to "auto" when only pseudo
// tracks exist.
QString subtitleToggleTarget(const MediaTracks& tracks, bool turnOn) {
  if (!turnOn) return QStringLiteral("no");
  for (const MediaTrack& track : tracks.subtitle)
    if (!isPseudo(track)) return track.id;
  return QStringLiteral("auto");
}

// Unlike subtitles there is no off row, so marking depends only on audioInUse.
QList<ChoiceItem<QString>> audioRows(const MediaTracks& tracks, const L10n& l10n) {
  QList<ChoiceItem<QString>> rows;
  rows.push_back({QStringLiteral("auto"), l10n.t(QStringLiteral("auto")), std::nullopt,
                  tracks.audioInUse == u"auto"});
  for (const MediaTrack& track : tracks.audio) {
    if (isPseudo(track)) continue;
    rows.push_back(
        {track.id, trackLabel(track, l10n), std::nullopt, tracks.audioInUse == track.id});
  }
  return rows;
}

// The 0 row means off. Timed rows are never marked, so while a timer is armed the sheet shows no
// mark at all.
QList<ChoiceItem<int>> sleepRows(bool armed, const L10n& l10n) {
  QList<ChoiceItem<int>> rows;
  for (const int minutes : {0, 15, 30, 45, 60, 90}) {
    // The "{n}" placeholder in the translation is replaced by the minutes written in the viewer's
    // number style.
    const QString label = minutes == 0 ? l10n.t(QStringLiteral("sleep_timer_off"))
                                       : l10n.t(QStringLiteral("sleep_minutes"))
                                             .replace(QStringLiteral("{n}"), l10n.number(minutes));
    rows.push_back({minutes, label, std::nullopt, minutes == 0 && !armed});
  }
  return rows;
}

// Keeps the input order, so indexes into the result line up with catchUpRows built from that same
// list.
QList<EpgProgram> airedProgrammes(const QList<EpgProgram>& programmes, const DateTime& now) {
  QList<EpgProgram> aired;
  for (const EpgProgram& p : programmes)
    if (p.hasAiredBy(now)) aired.append(p);
  return aired;
}

// A row's value is its index in `programmes`, so the caller must look it up in the same list it
// passed in.
QList<ChoiceItem<int>> catchUpRows(const QList<EpgProgram>& programmes, const L10n& l10n) {
  QList<ChoiceItem<int>> rows;
  for (int i = 0; i < programmes.size(); ++i) {
    const EpgProgram& p = programmes.at(i);
    rows.push_back({i, p.title, l10n.digits(clockText(p.start) + QStringLiteral(" - ") + clockText(p.end)),
                    false});
  }
  return rows;
}

// Seconds divided by 60 truncate: a 90-second programme gives 1, an end before the start gives a
// negative value clamped to 1, and eight hours gives 360.
int catchUpMinutes(const EpgProgram& programme) {
  const qint64 minutes = programme.start.wholeSecondsTo(programme.end) / 60;
  return int(std::clamp<qint64>(minutes, 1, kCatchUpMaxMinutes));
}

// E.g. the channel list title followed by " (12)", with the count in the viewer's digits.
QString listTitle(bool live, int count, const L10n& l10n) {
  return l10n.t(live ? QStringLiteral("channel_list") : QStringLiteral("episode_list")) +
         QStringLiteral(" (%1)").arg(l10n.number(count));
}

// The stop row appears only while casting runs; it is marked and shows the device as its hint.
// Mirroring is always offered last.
QList<ChoiceItem<CastDestination>> castRows(bool offered, bool running,
                                            const std::optional<QString>& device,
                                            const L10n& l10n) {
  QList<ChoiceItem<CastDestination>> rows;
  if (running)
    rows.push_back({CastDestination::stop, l10n.t(QStringLiteral("cast_stop")), device, true});
  if (offered)
    rows.push_back({CastDestination::chromecast, l10n.t(QStringLiteral("cast_chromecast")),
                    l10n.t(QStringLiteral("cast_chromecast_hint")), false});
  rows.push_back({CastDestination::mirror, l10n.t(QStringLiteral("cast_screen_mirror")),
                  l10n.t(QStringLiteral("cast_mirror_hint")), false});
  return rows;
}

// This order is the order of the cards in the panel.
QList<PlayerAspectMode> aspectModes() {
  return {PlayerAspectMode::fit,   PlayerAspectMode::fill,  PlayerAspectMode::r16_9,
          PlayerAspectMode::r4_3,  PlayerAspectMode::r18_9, PlayerAspectMode::r21_9,
          PlayerAspectMode::stretch};
}

// Values outside the enum fall through the switch to the fit label.
QString aspectShortKey(PlayerAspectMode mode) {
  switch (mode) {
    case PlayerAspectMode::fit:
      return QStringLiteral("player_aspect_fit_short");
    case PlayerAspectMode::fill:
      return QStringLiteral("player_aspect_fill_short");
    case PlayerAspectMode::r16_9:
      return QStringLiteral("player_aspect_16_9");
    case PlayerAspectMode::r4_3:
      return QStringLiteral("player_aspect_4_3");
    case PlayerAspectMode::r18_9:
      return QStringLiteral("player_aspect_18_9");
    case PlayerAspectMode::r21_9:
      return QStringLiteral("player_aspect_21_9");
    case PlayerAspectMode::stretch:
      return QStringLiteral("player_aspect_stretch_short");
  }
  return QStringLiteral("player_aspect_fit_short");
}

// Seven columns put all seven modes in one row; otherwise four columns give two rows.
int aspectColumns(double width, bool landscape) { return width >= 620 || landscape ? 7 : 4; }

// Leaves an 8-unit gap between columns: width 400 with 4 columns gives (400 - 24) / 4 = 94. A
// width too narrow for the gaps gives 0, not a negative size.
double aspectCardWidth(double width, int columns) {
  return std::max(0.0, (width - (columns - 1) * 8.0) / columns);
}

// Fit shrinks to 78% by 86% around the centre. Fill returns the frame itself. Fixed ratios go
// through framedRect, with 18:9 as 2.0 and 21:9 as 7/3. Stretch is 8% wider than the frame,
// centred, so it runs past both side edges.
QRectF aspectPreviewBlock(PlayerAspectMode mode, const QRectF& frame) {
  const QPointF centre = frame.center();
  switch (mode) {
    case PlayerAspectMode::fit: {
      const QSizeF size(frame.width() * 0.78, frame.height() * 0.86);
      return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    }
    case PlayerAspectMode::fill:
      return frame;
    case PlayerAspectMode::r16_9:
      return player_overlay::framedRect(frame, 16.0 / 9.0);
    case PlayerAspectMode::r4_3:
      return player_overlay::framedRect(frame, 4.0 / 3.0);
    case PlayerAspectMode::r18_9:
      return player_overlay::framedRect(frame, 2.0);
    case PlayerAspectMode::r21_9:
      return player_overlay::framedRect(frame, 7.0 / 3.0);
    case PlayerAspectMode::stretch: {
      const double w = frame.width() * 1.08;
      return QRectF(centre.x() - w / 2, frame.top(), w, frame.height());
    }
  }
  return frame;
}

}  // namespace orvane::player_sheets
