/*
 * Builds the one-line meta text of a catalogue item from its release date, duration, genre and
 * rating. Each part parser turns an absent or blank field into none and trims the rest.
 * catalogMetaLine then takes the first part that yields text, in this order: year with duration,
 * year, duration, first genre, rating. Both patterns are compiled once and kept in function-local
 * statics.
 */
#include "catalog/catalog_meta.h"

#include "core/utils/text_rules.h"

#include <QRegularExpression>

namespace orvane {

namespace {

const QRegularExpression& yearPattern() {
  // Finds the first such run anywhere in the text, even inside a longer number: "12019" gives
  // "2019".
  static const QRegularExpression re = textPattern(uR"((19|20)\d{2})");
  return re;
}

const QRegularExpression& clockPattern() {
  // The whole text must match. Minutes must be two digits but are not range-checked, so "1:75"
  // counts as 135 minutes.
  static const QRegularExpression re = textPattern(uR"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)");
  return re;
}

bool allDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

std::optional<QString> formatMinutes(qint64 minutes, const QString& hourLabel,
                                     const QString& minuteLabel) {
  // Example: 105 gives "1 <hour> 45 <minute>", 60 gives the hour part alone, and 30 gives the
  // minute part alone.
  if (minutes < 1) return std::nullopt;
  const qint64 hours = minutes / 60;
  const qint64 rest = minutes % 60;
  const QString h = QString::number(hours) + u' ' + hourLabel;
  const QString m = QString::number(rest) + u' ' + minuteLabel;
  if (hours > 0 && rest > 0) return h + u' ' + m;
  return rest == 0 ? h : m;
}

}  // namespace

std::optional<QString> catalogYear(const std::optional<QString>& releaseDate) {
  if (!releaseDate || isBlankText(*releaseDate)) return std::nullopt;
  const QRegularExpressionMatch m = yearPattern().match(trimText(*releaseDate));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(0);
}

std::optional<QString> catalogDuration(const std::optional<QString>& duration,
                                       const QString& hourLabel, const QString& minuteLabel) {
  if (!duration || isBlankText(*duration)) return std::nullopt;
  const QString text = trimText(*duration);
  if (allDigits(text)) {
    bool fits = false;
    const qint64 minutes = text.toLongLong(&fits);
    // toLongLong reports failure when the digits overflow. The value is then treated as 0, which
    // yields none.
    return formatMinutes(fits ? minutes : 0, hourLabel, minuteLabel);
  }
  const QRegularExpressionMatch m = clockPattern().match(text);
  // Text that is neither plain digits nor a clock time is returned trimmed, so a provider's own
  // wording still shows.
  if (!m.hasMatch()) return text;
  const int hours = m.capturedView(1).toInt();
  const int minutes = m.capturedView(2).toInt();
  const bool hasSeconds = m.hasCaptured(3);
  // Seconds count only when hours and minutes are both zero: "0:00:75" gives 1 minute and
  // "0:00:30" gives none. Otherwise they are dropped, so "1:30:59" gives 90 minutes.
  const qint64 total = (hours == 0 && minutes == 0 && hasSeconds)
                           ? m.capturedView(3).toInt() / 60
                           : qint64(hours) * 60 + minutes;
  return formatMinutes(total, hourLabel, minuteLabel);
}

std::optional<QString> catalogFirstGenre(const std::optional<QString>& genre) {
  if (!genre || isBlankText(*genre)) return std::nullopt;
  const QString text = trimText(*genre);
  qsizetype cut = 0;
  while (cut < text.size() && text[cut] != u',' && text[cut] != u'/' && text[cut] != u'|') ++cut;
  return trimText(QStringView(text).first(cut));
}

std::optional<QString> catalogMetaLine(const MediaItem& item, const QString& hourLabel,
                                       const QString& minuteLabel) {
  const std::optional<QString> year = catalogYear(item.releaseDate);
  const std::optional<QString> duration = catalogDuration(item.duration, hourLabel, minuteLabel);
  if (year && duration) return *year + QStringLiteral(" · ") + *duration;
  if (year) return year;
  if (duration) return duration;
  if (std::optional<QString> genre = catalogFirstGenre(item.genre)) return genre;
  if (item.rating) {
    const QString rating = trimText(*item.rating);
    // A rating of exactly "0" is treated as no rating at all.
    if (!rating.isEmpty() && rating != u"0") return rating;
  }
  return std::nullopt;
}

}  // namespace orvane
