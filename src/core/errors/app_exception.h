#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

#include "core/errors/error_kind.h"

namespace orvane {

// Code and technical text of the one direct use of AppException: the profile limit.
inline constexpr const char* kMaxPlaylistsCode = "max_playlists";
inline constexpr const char* kMaxPlaylistsMessage = "You can create up to 4 profiles.";

// Root of the failures the app raises itself. `kind` decides what the viewer is told (through
// the table of error_text.h); `message` is the technical detail in English, shown only as a
// secondary line and never holding a URL's query or an answer's bytes; `code` is the short family
// name ("network", "parse", ...).
class AppException : public std::exception {
 public:
  AppException(QString message, QString code, ErrorKind kind = ErrorKind::unknown,
               ErrorFacts facts = {});

  const QString& message() const noexcept { return message_; }
  const QString& code() const noexcept { return code_; }
  ErrorKind kind() const noexcept { return kind_; }
  const ErrorFacts& facts() const noexcept { return facts_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString message_;
  QString code_;
  ErrorKind kind_;
  ErrorFacts facts_;
  QByteArray what_;
};

}  // namespace orvane
