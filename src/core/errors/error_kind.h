#pragma once

#include <QString>

namespace orvane {

// What went wrong, decided where the failure is raised. Screens choose their words by the kind
// (error_text.h holds the one table of kinds to translation keys), never by a message's text.
enum class ErrorKind {
  unknown,
  network,            // a transport failure of no more precise kind
  connectionRefused,  // nothing listens at the address, or the network is unreachable
  hostNotFound,       // the name does not resolve
  timeout,            // a request waited too long for an answer
  tls,                // the secure connection could not be set up or verified
  tooManyRedirects,
  redirectNotWeb,  // a redirect to an address that is not http or https (ftp:, file:, ...)
  invalidAddress,  // not a web address the app can use
  zonedAddress,    // an IPv6 host with a zone ("[fe80::1%25lo]"): a form the app does not use
  shortUrlUnresolved,
  wrongCredentials,
  credentialsRequired,
  accessDenied,
  webPage,            // a web page where a panel answer or a playlist belongs
  notPlaylist,        // an answer or file that holds no playlist entry
  unreadableAnswer,   // an answer that is not what was asked for (broken JSON, random bytes)
  malformedAnswer,    // an answer in the right format but of a shape no server sends (nested
                      // past any depth a panel uses)
  cutShort,           // an answer that ended before it was complete
  tooLarge,           // an answer over the size cap
  downloadTooLong,    // a download still running at its overall time bound
  downloadPastBound,  // a download still receiving at a bound the app names; its seconds
  panelNotAnswering,  // a whole refresh or connect ran past its bound; names the host
  panelUnavailable,   // the panel answered with a failing status (502-504, 404, ...)
  panelBlocked,       // a protection service answered for the panel (520-527)
  serverError,        // any other failing status; names the status
  noChannels,
  fileUnreadable,
  maxProfiles,
  diskFull,
  damagedData,
  storageFolder,  // the folder for the app's data cannot be made
  storageAccess,  // the app may not write (or read) its data files
  storageFailed,  // its data files failed in another way
  noStreamUrl,
  cancelled,
  // What the media engine said of a stream it could not play, in the viewer's words.
  streamForbidden,     // the stream's server refused it (403)
  streamUnauthorized,  // the stream needs a sign-in (401)
  streamNotFound,      // the stream's server has no such stream (404)
  streamFormat,        // nothing in the stream the engine can read
  streamOpen,          // the engine could not open or load the stream
  streamAddress,       // an address the engine does not play (rtsp://, a local file, ...)
  soundDevice,         // no sound device could be opened
  streamFailed,        // any other sentence of the engine: it names no kind the app knows
  streamStartFailed,   // no candidate address showed a picture, software decoding included
};

// What a message may name besides its kind: the server's host, the status it answered with, the
// time limit that ran out. Facts need no language; they make the line under a headline.
struct ErrorFacts {
  QString host;
  int status = 0;
  int seconds = 0;
  bool operator==(const ErrorFacts&) const = default;
};

// A failure of a layer above this one that knows what went wrong (storage knows a full disk from
// damaged data) without being an AppException: describeError reads its kind through this.
class FailureWithKind {
 public:
  virtual ErrorKind errorKind() const noexcept = 0;

 protected:
  ~FailureWithKind() = default;
};

}  // namespace orvane
