#pragma once

#include "models/playlist_profile.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The identity of a playlist's server shared by everyone who uses it: community alerts are filed
// under it. Built from host, port, path and the non-credential query only, so that neither the
// user name, the password, a URL's user information nor a credential parameter ever enters it.
namespace orvane {

// Query keys (compared lower-cased) that never enter the identity.
inline constexpr std::array<QStringView, 8> credentialQueryKeys = {
    u"password", u"pass", u"pwd", u"username", u"user", u"token", u"auth", u"key"};

// "host[:port][/path][?k=v&...]" of an M3U address, or the panel base of an Xtream profile (and of
// an M3U address that is a panel export); none for a local file or an address without a host.
std::optional<QString> playlistAlertCanonical(const PlaylistProfile& profile);

// 64 lower-case hex digits: SHA-256 of "orv.plist.v1|" + the canonical source; none without one.
std::optional<QString> playlistAlertFingerprint(const PlaylistProfile& profile);

}  // namespace orvane
