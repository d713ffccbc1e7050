#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "core/utils/l10n.h"
#include "state/auth/playlist_connector.h"

namespace orvane {

class AppRouter;

// What the sign-in screens and the playlist chooser are made with. Platform facilities are
// functions so that tests can stand in for the file picker, the clipboard and the URL launcher.
struct SignInDeps {
  L10n l10n;
  AppRouter* router = nullptr;
  // Whether a playlist session is ready (asked when needed, never cached).
  std::function<bool()> sessionReady;
  PlaylistConnector connector{PlaylistConnector::Deps{}};
  // False when this run keeps passwords in memory only: the forms then say so.
  bool passwordsKept = true;
  // Opens a web address; false when nothing could open it.
  std::function<bool(const QUrl&)> openUrl;
  // One M3U file chosen by the viewer, none when cancelled.
  std::function<std::optional<QString>(QWidget* parent)> pickFile;
  // The clipboard's plain text.
  std::function<QString()> clipboardText;
  // Puts plain text on the clipboard.
  std::function<void(const QString&)> copyText;

  // The desktop's own URL launcher, file picker and clipboard.
  void usePlatformFacilities();
};

}  // namespace orvane
