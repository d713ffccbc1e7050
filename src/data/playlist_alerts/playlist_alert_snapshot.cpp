/*
 * Reads the backend's playlist alert answers into snapshots. From a snapshot it derives whether
 * the community banner shows, the key a closed banner is stored under, and the count displayed.
 * Missing or null members fall back to empty text, none, 0 or false.
 */
#include "data/playlist_alerts/playlist_alert_snapshot.h"

#include <boost/json.hpp>

#include <algorithm>

#include "core/utils/json_rules.h"
#include "core/utils/text_rules.h"

namespace orvane {

namespace json = boost::json;

bool playlist_vote::isKind(QStringView kind) {
  // An exact, case-sensitive match against the three kinds.
  return std::find(all.begin(), all.end(), kind) != all.end();
}

PlaylistAlertCounts PlaylistAlertCounts::fromJson(const json::value* value) {
  if (!value || !value->is_object()) return {};
  const json::object& o = value->get_object();
  // The initializers follow the field order worksElsewhere, down, working.
  return {readOptionalTruncated(o, "works_elsewhere").value_or(0),
          readOptionalTruncated(o, "down").value_or(0),
          readOptionalTruncated(o, "working").value_or(0)};
}

namespace {

std::optional<QString> textForm(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  if (!v || v->is_null()) return std::nullopt;
  return jsonTextForm(*v);
}

}  // namespace

PlaylistAlertSnapshot PlaylistAlertSnapshot::fromJson(const json::object& json) {
  PlaylistAlertSnapshot s;
  s.fp = textForm(json, "fp").value_or(QString());
  s.counts = PlaylistAlertCounts::fromJson(json.if_contains("counts"));
  s.mine = textForm(json, "mine");
  s.headline = textForm(json, "headline");
  s.reporters = readOptionalTruncated(json, "reporters").value_or(0);
  const json::value* cooldown = json.if_contains("cooldown");
  // Only a JSON true sets cooldown; the text "true" or the number 1 gives false.
  s.cooldown = cooldown && cooldown->is_bool() && cooldown->get_bool();
  return s;
}

bool PlaylistAlertSnapshot::showCommunityBanner() const {
  // A "working" headline never shows the banner, however many reporters there are.
  return reporters >= 2 && headline &&
         (*headline == playlist_vote::worksElsewhere || *headline == playlist_vote::down);
}

QString PlaylistAlertSnapshot::dismissalKey() const {
  // A missing headline leaves the key as "fp:".
  return fp + u':' + headline.value_or(QString());
}

qint64 PlaylistAlertSnapshot::shownCount() const {
  // Any headline but "down", including none, uses the works-elsewhere count; one vote then shows
  // as 2, and 5000 as 999.
  const qint64 n = headline == playlist_vote::down ? counts.down : counts.worksElsewhere;
  return safeClamp(n, kMinShownCount, kMaxShownCount);
}

}  // namespace orvane
