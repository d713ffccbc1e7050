#pragma once

#include <QString>
#include <boost/json/fwd.hpp>

#include "models/content_type.h"

namespace orvane {

// A channel locked behind the parental PIN, as kept beside the bare id the gate reads: the
// profile whose channel it is and what names the channel there (its id, name and address key,
// which holds no account). A lock an older version kept has no profile and nothing but its id;
// no refresh moves or drops it.
struct ChannelLock {
  QString profile;  // empty for a lock an older version kept
  ContentType type = ContentType::live;
  QString id;
  QString name;
  QString addressKey;

  bool hasIdentity() const { return !profile.isEmpty(); }

  // Strict: throws ParseException on a missing id or a member of the wrong type.
  static ChannelLock fromJson(const boost::json::object& json);
  // "profile", "name" and "addressKey" are written only when not empty.
  boost::json::object toJson() const;

  bool operator==(const ChannelLock&) const = default;
};

}  // namespace orvane
