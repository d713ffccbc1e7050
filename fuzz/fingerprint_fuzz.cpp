// The playlist fingerprint names a server, never an account: whatever address a profile holds,
// changing the password or user name carried in its query never changes the fingerprint.

#include <QString>

#include "catalog/playlist_fingerprint.h"
#include "fuzz_support.h"

using namespace orvane;

namespace {

// Two accounts with slashes in their passwords, which a query carries as they are.
const QString kAccounts[2][2] = {{QStringLiteral("alice"), QStringLiteral("s3/cr/et")},
                                 {QStringLiteral("bob.smith"), QStringLiteral("x/y")}};

QString withAccount(const QString& address, int account) {
  const QString separator = address.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?");
  return address + separator + QStringLiteral("password=") + kAccounts[account][1] +
         QStringLiteral("&username=") + kAccounts[account][0];
}

std::string fingerprint(PlaylistType type, const QString& address, const QString& username) {
  PlaylistProfile profile;
  profile.type = type;
  profile.username = username;
  if (type == PlaylistType::xtream) {
    profile.host = address;
  } else {
    profile.m3uUrl = address;
  }
  return fuzz::utf8(playlistAlertFingerprint(profile).value_or(QStringLiteral("none")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const PlaylistType type : {PlaylistType::xtream, PlaylistType::m3uUrl}) {
    fuzz::expectSame("the account changes the fingerprint",
                     fingerprint(type, withAccount(address, 0), kAccounts[0][0]),
                     fingerprint(type, withAccount(address, 1), kAccounts[1][0]));
  }
  if (address.contains(kAccounts[0][0]) || address.contains(kAccounts[0][1])) return 0;
  for (const PlaylistType type : {PlaylistType::xtream, PlaylistType::m3uUrl}) {
    PlaylistProfile profile;
    profile.type = type;
    profile.host = withAccount(address, 0);
    profile.m3uUrl = profile.host;
    const QString canonical = playlistAlertCanonical(profile).value_or(QString());
    fuzz::expectTrue("a secret in the canonical source",
                     !canonical.contains(kAccounts[0][0]) && !canonical.contains(kAccounts[0][1]),
                     fuzz::utf8(canonical));
  }
  return 0;
}
