#pragma once

#include <QString>

#include <optional>

#include "models/playlist_profile.h"
#include "ui/routing/app_router.h"

namespace orvane {

// Where the viewer gives a profile's password again: its sign-in form, filled with everything
// but the password.
struct PasswordPrompt {
  QString route;
  RouteArguments arguments;
};

// The prompt for a profile whose password this run does not hold because the vault lives in
// memory only (`passwordsKept` false) and the profile comes from an earlier run; none otherwise.
std::optional<PasswordPrompt> passwordPromptFor(const PlaylistProfile& profile, bool passwordsKept);
// The same for the active profile among `profiles` (none while they are not loaded).
std::optional<PasswordPrompt> passwordPromptForActive(const QList<PlaylistProfile>* profiles,
                                                      const std::optional<QString>& activeId,
                                                      bool passwordsKept);

}  // namespace orvane
