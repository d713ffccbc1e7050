#pragma once

#include <QString>
#include <boost/json/fwd.hpp>
#include <optional>

#include "core/utils/date_time.h"

namespace orvane {

// One programme of the guide.
struct EpgProgram {
  QString title{};
  DateTime start{};
  DateTime end{};
  std::optional<QString> description{};
  std::optional<QString> channelId{};

  // Strict: throws ParseException on a missing title, a start or end that is
  // not a date-time text, or a value of the wrong type.
  static EpgProgram fromJson(const boost::json::object& json);
  boost::json::object toJson() const;

  // Elapsed share 0..1 of the programme at the current local time.
  double progress() const;
  double progressAt(const DateTime& now) const;
  // On air now: start included, end excluded.
  bool isNow() const;
  bool isNowAt(const DateTime& now) const;
  // Began before `now` and is no longer on: only such a programme has an archive to replay.
  bool hasAiredBy(const DateTime& now) const;

  bool operator==(const EpgProgram& o) const {
    return title == o.title && start == o.start && end == o.end && channelId == o.channelId;
  }
};

size_t qHash(const EpgProgram& program, size_t seed = 0) noexcept;

}  // namespace orvane
