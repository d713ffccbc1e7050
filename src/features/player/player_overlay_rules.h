#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include "core/utils/l10n.h"
#include "player/player_picture_fill.h"

namespace orvane {

// The player overlay's measures and texts, free of widgets so they can be checked alone.
namespace player_overlay {

inline constexpr double kCompactBelow = 640;
inline constexpr double kRelayoutStep = 4;
inline constexpr int kSeekBarEveryMs = 250;
inline constexpr int kLevelHudMs = 1400;
inline constexpr int kZapHudMs = 2000;
inline constexpr int kRelayoutDelayMs = 50;
// Pointer travel before a press becomes a drag, and the time a second tap has to follow.
inline constexpr double kDragSlop = 8;
inline constexpr int kDoubleTapMs = 300;

// Time text of a span in whole microseconds: "mm:ss" below one hour, else "h:mm:ss".
QString formatTime(qint64 microseconds);
inline QString formatTimeMs(qint64 ms) { return formatTime(ms * 1000); }

// The auto-hide setting in seconds, kept inside 2..12.
int autoHideSeconds(int setting);

// The playback speed as the speed button shows it: "1x", "1.5x", the figures in the language's
// digits.
QString rateLabel(double rate, const L10n& l10n);

// The slider of the seek bar: maximum is the duration (1 when unknown), the value the position
// kept inside it (0 without a duration).
struct SliderRange {
  qint64 maximum = 1;
  qint64 value = 0;
  bool operator==(const SliderRange&) const = default;
};
SliderRange sliderRange(qint64 positionMs, qint64 durationMs);

// Whether a window size change is large enough to lay the video out again.
bool needsRelayout(const QSizeF& last, const QSizeF& now);

// Height of an edge rail for the height `available` to the overlay.
double railHeightFor(bool landscape, double available);
// The rail's own height as it lays itself out (unbounded or tiny heights count as 140).
double railLayoutHeight(double available);
// Track length of a rail of height `railHeight` as laid out.
double railTrackHeight(double railHeight);
// The level a tap `y` pixels below the top of a track `track` tall stands for.
double railLevelAt(double y, double track);
// The level after a vertical drag by `dy` (downwards positive) from `value`.
double railLevelAfterDrag(double value, double dy, double track);
// Length of a rail's filled part: never below 4 px.
double railFillHeight(double value, double track);

// The speaker drawn for a volume 0..100: 0 crossed out, 1 without waves, 2 one wave, 3 full.
int speakerLevel(double volume, bool muted);

// The level display's percentage of a level 0..1.
int levelPercent(double value);

// Text of the zap display: "3 / 12   Title" (the numbers in the language's digits), or only the
// title without a list.
QString zapText(int index, int count, const QString& title, const L10n& l10n);
// Font size of the zap display (also the typed channel number) for an overlay `available` px
// high: 22 up to 720, growing with the height above it (to twice that at 1440), so that the
// number stays readable across a room on a large window.
double zapFontSize(double available);

// The rectangle the picture takes inside `area` for an aspect mode; `videoAspect` is the
// stream's display ratio when known. fill and stretch take the whole area.
QRectF videoRect(PlayerAspectMode mode, const QRectF& area, double videoAspect);
// A centred box of `ratio` as large as fits in `area`.
QRectF framedRect(const QRectF& area, double ratio);

}  // namespace player_overlay

}  // namespace orvane
