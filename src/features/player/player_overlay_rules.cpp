/*
 * Turns player state into display values and overlay geometry: time and rate labels, slider
 * ranges, rail sizes and levels, speaker icon steps and the video rectangle for each aspect mode.
 * Each function is pure and falls back to fixed defaults when given non-finite or non-positive
 * sizes.
 */
#include "features/player/player_overlay_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/utils/text_rules.h"

namespace orvane::player_overlay {

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

bool usable(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

// The duration is in microseconds; minutes and seconds wrap at 60, e.g. 3,725,000,000 gives
// "1:02:05" and 125,000,000 gives "02:05".
QString formatTime(qint64 d) {
  const qint64 h = d / 3'600'000'000LL;
  const qint64 m = d / 60'000'000LL - 60 * h;
  const qint64 s = d / 1'000'000LL - 60 * (d / 60'000'000LL);
  if (h == 0) return twoDigits(m) + u':' + twoDigits(s);
  return QString::number(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
}

int autoHideSeconds(int setting) { return std::clamp(setting, 2, 12); }

QString rateLabel(double rate, const L10n& l10n) {
  // Whole rates drop the decimals, so 2.0 shows "2x" and 1.25 shows "1.25x".
  const QString figure = rate == std::floor(rate) ? QString::number(static_cast<qint64>(rate))
                                                  : QString::number(rate, 'g', 6);
  return l10n.digits(figure) + u'x';
}

SliderRange sliderRange(qint64 positionMs, qint64 durationMs) {
  const qint64 d = std::max<qint64>(durationMs, 0);
  // A zero or negative duration yields maximum 1 and value 0, so the slider never gets an empty
  // range.
  return {d == 0 ? 1 : d, d == 0 ? 0 : std::clamp<qint64>(positionMs, 0, d)};
}

bool needsRelayout(const QSizeF& last, const QSizeF& now) {
  // An all-zero last size means nothing was laid out yet; after that, only a change of
  // kRelayoutStep or more in either side counts.
  if (last.isEmpty() && last.width() == 0 && last.height() == 0) return true;
  return std::abs(now.width() - last.width()) >= kRelayoutStep ||
         std::abs(now.height() - last.height()) >= kRelayoutStep;
}

double railHeightFor(bool landscape, double h) {
  if (!usable(h)) return landscape ? 130 : 100;
  // Example: landscape height 300 gives 108; height 600 gives 216, clamped to 160.
  return landscape ? std::clamp(0.36 * h, 100.0, 160.0) : std::clamp(0.28 * h, 80.0, 120.0);
}

double zapFontSize(double available) {
  const double h = usable(available) ? available : 720;
  // Scales from 1 to 2 times by height over 720, so 1080 gives 33.
  return 22 * std::clamp(h / 720, 1.0, 2.0);
}

double railLayoutHeight(double available) {
  return std::isfinite(available) && available > 60 ? available : 140;
}

double railTrackHeight(double railHeight) {
  // The default 140 leaves a track of 84.
  return std::clamp(railLayoutHeight(railHeight) - 56, 40.0, 150.0);
}

double railLevelAt(double y, double track) {
  if (!(track > 0)) return 0;
  // y is measured from the track's top, so the top gives 1 and the bottom gives 0.
  return std::clamp(1 - y / track, 0.0, 1.0);
}

double railLevelAfterDrag(double value, double dy, double track) {
  if (!(track > 0)) return std::clamp(value, 0.0, 1.0);
  // A downward drag lowers the level; dragging the whole track height covers the full range.
  return std::clamp(std::clamp(value, 0.0, 1.0) - dy / track, 0.0, 1.0);
}

double railFillHeight(double value, double track) {
  return safeClamp(track * std::clamp(value, 0.0, 1.0), 4.0, track);
}

int speakerLevel(double volume, bool muted) {
  if (muted || volume <= 0) return 0;
  // Volume is on a 0 to 100 scale: 50 gives step 2.
  if (volume < 35) return 1;
  if (volume < 70) return 2;
  return 3;
}

int levelPercent(double value) {
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 100));
}

QString zapText(int index, int count, const QString& title, const L10n& l10n) {
  if (count <= 0) return title;
  // The index is zero-based: index 2 of 10 shows "3 / 10".
  return l10n.digits(QStringLiteral("%1 / %2").arg(index + 1).arg(count)) + QStringLiteral("   ") +
         title;
}

QRectF framedRect(const QRectF& area, double ratio) {
  const double w = usable(area.width()) ? area.width() : 0;
  const double h = usable(area.height()) ? area.height() : 0;
  if (!usable(ratio) || w == 0 || h == 0) return area;
  double bw = w;
  double bh = w / ratio;
  // The box is first as wide as the area; if too tall, it is height-limited. A 1000x1000 area at
  // ratio 2 gives 1000x500 offset down by 250.
  if (bh > h) {
    bh = h;
    bw = h * ratio;
  }
  return QRectF(area.x() + (w - bw) / 2, area.y() + (h - bh) / 2, bw, bh);
}

QRectF videoRect(PlayerAspectMode mode, const QRectF& area, double videoAspect) {
  switch (mode) {
    case PlayerAspectMode::fit:
      // An unknown video aspect falls back to 16:9.
      return framedRect(area, usable(videoAspect) ? videoAspect : 16.0 / 9.0);
    case PlayerAspectMode::r16_9:
      return framedRect(area, 16.0 / 9.0);
    case PlayerAspectMode::r4_3:
      return framedRect(area, 4.0 / 3.0);
    case PlayerAspectMode::r18_9:
      return framedRect(area, 2.0);
    case PlayerAspectMode::r21_9:
      return framedRect(area, 7.0 / 3.0);
    case PlayerAspectMode::fill:
    case PlayerAspectMode::stretch:
      return area;
  }
  return area;
}

}  // namespace orvane::player_overlay
