#pragma once

#include <QString>

#include <exception>

#include "core/errors/error_kind.h"
#include "core/errors/error_text.h"
#include "core/utils/l10n.h"

namespace orvane {

// A failure of the media engine as the viewer is told of it: the kind its sentence names and
// the facts that need no language (the stream's scheme and host, the HTTP status). The engine
// speaks English, often of its own insides; its sentence goes to the log, never on screen.
struct EngineError {
  ErrorKind kind = ErrorKind::streamFailed;
  ErrorFacts facts;

  // The kind an engine sentence names (libmpv's words or the engine's own refusals) and the
  // status it gives; a sentence that names no kind the app knows is streamFailed. Addresses in
  // the sentence are not read: their ports and paths hold numbers of every kind.
  static EngineError ofSentence(const QString& sentence);
  // A failure raised while opening: its own kind when it was raised with one, else the kind of
  // its sentence.
  static EngineError ofException(const std::exception_ptr& error);

  // The same with the scheme and host of `address`, the stream it concerns, as its host fact
  // ("rtsp://127.0.0.1"); never its port, path or query.
  EngineError about(const QString& address) const;

  // The kind's text as the headline, the facts as the line under it.
  ErrorText describe(const L10n& l10n) const { return describeError(kind, facts, l10n); }

  bool operator==(const EngineError&) const = default;
};

}  // namespace orvane
