#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

#include <boost/json/fwd.hpp>

#include <optional>

#include "core/utils/date_time.h"
#include "data/catalog/xtream_json.h"
#include "models/category.h"
#include "models/epg_program.h"
#include "models/media_item.h"
#include "models/series_info.h"

namespace orvane {

// Turns decoded panel answers into catalogue records. Panels differ in how they write the same
// field (numbers or texts, nulls, "0" for nothing), so every value is read leniently.
class XtreamMapping {
 public:
  // The list of a list answer: the answer itself, or the first list inside an object.
  static QList<Category> categories(const XtreamJson& answer, bool withParent);
  static QList<MediaItem> liveStreams(const XtreamJson& answer);
  static QList<MediaItem> vodStreams(const XtreamJson& answer);
  static QList<MediaItem> series(const XtreamJson& answer);

  // The same straight from a panel body, decoded as XtreamJson::decodeText does (and failing as
  // it does). Big lists are read in slices of about `sliceBytes` without building a document of
  // the whole body; checks pass small slices to test the cuts.
  static constexpr qsizetype kSliceBytes = 256 * 1024;
  static QList<Category> categories(QByteArray body, bool withParent,
                                    qsizetype sliceBytes = kSliceBytes);
  static QList<MediaItem> liveStreams(QByteArray body, qsizetype sliceBytes = kSliceBytes);
  static QList<MediaItem> vodStreams(QByteArray body, qsizetype sliceBytes = kSliceBytes);
  static QList<MediaItem> series(QByteArray body, qsizetype sliceBytes = kSliceBytes);

  // Throws NetworkException for an answer that is no object, ParseException for a season or
  // episode entry that is no object.
  static SeriesInfo seriesInfo(const XtreamJson& answer, const MediaItem& series);
  static MediaItem vodInfo(const XtreamJson& answer, const MediaItem& movie);
  // Throws ParseException for an entry that is no object or a time out of range. Times given
  // only as date-time texts are read in `panelZone` (the zone the panel announced at login), in
  // local time without one; `readTextTimes`, when given, learns whether any entry had such times.
  static QList<EpgProgram> epgListings(const XtreamJson& answer, const QString& streamId,
                                       const std::optional<QTimeZone>& panelZone = std::nullopt,
                                       bool* readTextTimes = nullptr);

  // Guide titles and descriptions come base64-encoded from many panels. The reading of a text as
  // base64 and strict UTF-8 without control characters, or none when it has none.
  static std::optional<QString> base64Reading(const QString& text);
  // The reading of an encoded text; the text itself when it has none or the reading is blank.
  static QString decodeMaybeBase64(const QString& text);
  // A value as text: numbers in decimal, booleans as true or false; none for absent or null.
  static std::optional<QString> textOf(const boost::json::value* value);
  // A decimal integer with an optional sign, or none.
  static std::optional<qint64> integerOf(QStringView text);
};

}  // namespace orvane
