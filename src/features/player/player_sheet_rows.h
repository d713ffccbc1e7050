#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

#include "core/utils/l10n.h"
#include "engine/media_engine.h"
#include "player/player_picture_fill.h"
#include "models/epg_program.h"
#include "ui/choice_picker.h"

namespace orvane {

// The rows of the player's choice sheets, free of widgets so they can be checked alone.
namespace player_sheets {

// The subtitle row that asks for a file instead of naming a track.
inline const QString kPickFileMarker = QStringLiteral("file://orvane-pick");
// Containers a panel can serve a film in, in the order offered.
inline const QStringList kFormats = {QStringLiteral("mp4"), QStringLiteral("mkv"),
                                     QStringLiteral("m3u8"), QStringLiteral("ts")};
inline constexpr int kCatchUpMaxMinutes = 360;

// One quality choice: a video track, a container, or neither ("auto").
struct QualityPick {
  std::optional<QString> track;
  std::optional<QString> format;
  bool operator==(const QualityPick&) const = default;
};

enum class CastDestination { stop, chromecast, mirror };

QList<ChoiceItem<double>> speedRows(double rate, const L10n& l10n);

// "1080p · 4500 kbps · Main"; the id when the track says nothing of itself.
QString videoTrackLabel(const MediaTrack& track);
// Title and language joined, else the id (audio and subtitle tracks). The language is named in
// the viewer's language ("tur" is "Türkçe" in Turkish, "Turkish" in English); its code shows only
// when it names no language known.
QString trackLabel(const MediaTrack& track, const L10n& l10n);

// `offerFormats`: an on-demand item with a stream id on a panel profile.
QList<ChoiceItem<QualityPick>> qualityRows(const MediaTracks& tracks, const QString& choice,
                                           bool offerFormats, const L10n& l10n);
QList<ChoiceItem<QString>> subtitleRows(const MediaTracks& tracks, bool subsOn, const L10n& l10n);
// The track the subtitle button turns to: the first real track or "auto" when turning on.
QString subtitleToggleTarget(const MediaTracks& tracks, bool turnOn);
QList<ChoiceItem<QString>> audioRows(const MediaTracks& tracks, const L10n& l10n);
// Minutes 0, 15, 30, 45, 60, 90; only "off" is marked, and only while no timer runs.
QList<ChoiceItem<int>> sleepRows(bool armed, const L10n& l10n);
// The programmes that have aired by `now`, in their order: the only ones an archive can replay.
QList<EpgProgram> airedProgrammes(const QList<EpgProgram>& programmes, const DateTime& now);
// One row per programme (value: its index), "HH:MM - HH:MM" below the title.
QList<ChoiceItem<int>> catchUpRows(const QList<EpgProgram>& programmes, const L10n& l10n);
// Whole minutes of a programme, kept inside 1..360.
int catchUpMinutes(const EpgProgram& programme);
QString listTitle(bool live, int count, const L10n& l10n);
QList<ChoiceItem<CastDestination>> castRows(bool offered, bool running,
                                            const std::optional<QString>& device,
                                            const L10n& l10n);

// ---- Aspect panel
// Short label of each mode, in panel order.
QList<PlayerAspectMode> aspectModes();
QString aspectShortKey(PlayerAspectMode mode);
// Columns of preview cards for a card area `width` wide.
int aspectColumns(double width, bool landscape);
double aspectCardWidth(double width, int columns);
// The picture block inside a preview frame of `frame`.
QRectF aspectPreviewBlock(PlayerAspectMode mode, const QRectF& frame);

}  // namespace player_sheets

}  // namespace orvane
