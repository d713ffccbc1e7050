/*
 * Reads and writes a guide programme as a JSON object, and places a moment within its start and
 * end. The variants that take a moment do the work; progress and isNow only pass the current time
 * to them. The hash covers the fields that operator== compares, with an absent channel id hashed
 * as a null text.
 */
#include "models/epg_program.h"

#include <QHashFunctions>

#include "core/utils/json_rules.h"

namespace orvane {

EpgProgram EpgProgram::fromJson(const boost::json::object& json) {
  return EpgProgram{readText(json, "title"), readDate(json, "start"), readDate(json, "end"),
                    readOptionalText(json, "description"), readOptionalText(json, "channelId")};
}

boost::json::object EpgProgram::toJson() const {
  boost::json::object o;
  o.reserve(5);
  o.emplace("title", toJsonString(title));
  o.emplace("start", toJsonValue(std::optional<DateTime>(start)));
  o.emplace("end", toJsonValue(std::optional<DateTime>(end)));
  o.emplace("description", toJsonValue(description));
  o.emplace("channelId", toJsonValue(channelId));
  return o;
}

double EpgProgram::progress() const { return progressAt(DateTime::now()); }

double EpgProgram::progressAt(const DateTime& now) const {
  if (now.isBefore(start)) return 0;
  if (now.isAfter(end)) return 1;
  const qint64 length = start.wholeSecondsTo(end);
  // With start 20:00, end 21:00 and now 20:15, the share is 900 / 3600 = 0.25. A length of zero or
  // less would divide by zero, so it gives 0.
  if (length <= 0) return 0;
  return double(start.wholeSecondsTo(now)) / double(length);
}

bool EpgProgram::isNow() const { return isNowAt(DateTime::now()); }

bool EpgProgram::isNowAt(const DateTime& now) const {
  return !now.isBefore(start) && now.isBefore(end);
}

bool EpgProgram::hasAiredBy(const DateTime& now) const {
  return start.isBefore(now) && !isNowAt(now);
}

size_t qHash(const EpgProgram& p, size_t seed) noexcept {
  return qHashMulti(seed, p.title, p.start, p.end, p.channelId.value_or(QString()));
}

}  // namespace orvane
