#pragma once

#include <QString>
#include <QStringList>

#include <exception>

#include "core/errors/error_kind.h"
#include "core/utils/l10n.h"

namespace orvane {

// What a screen shows for a failure: a headline in the app's language, chosen by the failure's
// kind, and a secondary line of facts that need no language (the host, the status, the time
// limit in the app's own words). An exception's own English message is never shown: it goes to
// the log.
struct ErrorText {
  QString headline;
  QString detail;  // empty when the failure has no facts to add

  bool operator==(const ErrorText&) const = default;
};

// The translation key of a kind. The one table of kinds to keys lives behind this.
QString errorTextKey(ErrorKind kind);
// Every key the table uses, for the check that each is in every language's table.
QStringList errorTextKeys();

// The kind of any failure: its own for the AppException family and HttpClient failures, unknown
// for everything else.
ErrorKind errorKindOf(const std::exception_ptr& error);

// The texts for any failure; "{host}", "{status}" and "{minutes}" (its seconds as minutes) in a
// text become the failure's facts, and the facts the headline does not name make the detail. Both come marked for the language's
// direction (L10n::directed).
ErrorText describeError(const std::exception_ptr& error, const L10n& l10n);
ErrorText describeError(ErrorKind kind, const ErrorFacts& facts, const L10n& l10n);

}  // namespace orvane
