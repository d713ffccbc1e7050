#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace orvane {

// Code and user-facing text of the one direct use of AppException: the profile limit.
inline constexpr const char* kMaxPlaylistsCode = "max_playlists";
inline constexpr const char* kMaxPlaylistsMessage = "You can create up to 4 profiles.";

// Root of the failures the app raises itself. `message` is what the viewer sees; `code` is the
// short kind that code tests when it must tell failures apart.
class AppException : public std::exception {
 public:
  AppException(QString message, QString code);

  const QString& message() const noexcept { return message_; }
  const QString& code() const noexcept { return code_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString message_;
  QString code_;
  QByteArray what_;
};

}  // namespace orvane
