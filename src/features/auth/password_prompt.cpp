/*
 * Maps a stored profile whose password this run lacks to the matching sign-in route, with
 * arguments prefilled with everything except the password.
 */
#include "features/auth/password_prompt.h"

#include "storage/profile_store.h"

namespace orvane {

std::optional<PasswordPrompt> passwordPromptFor(const PlaylistProfile& profile,
                                                bool passwordsKept) {
  // There is no prompt when passwords are kept or when ProfileStore::lacksPassword says the
  // profile still has one.
  if (passwordsKept || !ProfileStore::lacksPassword(profile)) return std::nullopt;
  RouteArguments args;
  args.insert(QStringLiteral("name"), profile.name);
  if (profile.type == PlaylistType::xtream) {
    args.insert(QStringLiteral("host"), profile.host.value_or(QString()));
    args.insert(QStringLiteral("username"), profile.username.value_or(QString()));
    return PasswordPrompt{QStringLiteral("/login/xtream"), std::move(args)};
  }
  // Every non-Xtream type, M3U files included, is sent to the M3U URL form; a profile with no
  // address gets an empty "url".
  args.insert(QStringLiteral("url"), profile.m3uUrl.value_or(QString()));
  return PasswordPrompt{QStringLiteral("/login/m3u"), std::move(args)};
}

std::optional<PasswordPrompt> passwordPromptForActive(const QList<PlaylistProfile>* profiles,
                                                      const std::optional<QString>& activeId,
                                                      bool passwordsKept) {
  if (!profiles || !activeId) return std::nullopt;
  for (const PlaylistProfile& profile : *profiles) {
    // The first profile whose id matches decides; an id missing from the list gives no prompt.
    if (profile.id == *activeId) return passwordPromptFor(profile, passwordsKept);
  }
  return std::nullopt;
}

}  // namespace orvane
