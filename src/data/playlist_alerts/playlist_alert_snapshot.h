#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <boost/json/fwd.hpp>

#include <array>
#include <optional>

namespace orvane {

// The three ways a viewer can report a playlist's server, in the order they are offered.
namespace playlist_vote {
inline constexpr QStringView worksElsewhere = u"works_elsewhere";
inline constexpr QStringView down = u"down";
inline constexpr QStringView working = u"working";
inline constexpr std::array<QStringView, 3> all = {worksElsewhere, down, working};
bool isKind(QStringView kind);
}  // namespace playlist_vote

// Votes of each kind for one playlist.
struct PlaylistAlertCounts {
  qint64 worksElsewhere = 0;
  qint64 down = 0;
  qint64 working = 0;

  // Absent, null or a value that is not an object gives all 0; a member that is present but
  // neither a number nor null throws ParseException.
  static PlaylistAlertCounts fromJson(const boost::json::value* value);

  bool operator==(const PlaylistAlertCounts&) const = default;
};

// What the community reports about one playlist fingerprint, as the backend answered it.
struct PlaylistAlertSnapshot {
  // Shown counts never go below 2 (a banner needs two reporters) nor above 999.
  static constexpr qint64 kMinShownCount = 2;
  static constexpr qint64 kMaxShownCount = 999;

  QString fp;  // "" when the answer had none
  PlaylistAlertCounts counts;
  std::optional<QString> mine;      // this viewer's vote
  std::optional<QString> headline;  // the leading kind
  qint64 reporters = 0;
  bool cooldown = false;  // the vote fell into the backend's cool-down

  // Reads an answer of either alert call. Throws ParseException when a count or "reporters" is
  // present but neither a number nor null.
  static PlaylistAlertSnapshot fromJson(const boost::json::object& json);

  // At least two reporters agree that the source fails.
  bool showCommunityBanner() const;
  // "fp:headline": a closed banner stays closed until either part changes.
  QString dismissalKey() const;
  // The votes for the headline's kind, limited to 2..999, as the banner and the inbox show it.
  qint64 shownCount() const;

  bool operator==(const PlaylistAlertSnapshot&) const = default;
};

}  // namespace orvane
