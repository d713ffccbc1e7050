#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orvane {

// The text with the secrets that stream addresses carry replaced by "***": user information
// ("user:pass@"), panel credentials in paths ("/live/USER/PASS/", "/USER/PASS/123.ts") and the
// values of credential query keys (username, password, token, the relay's "u" and the like).
// Every engine message, error text and log line that may hold a stream address passes through
// here before it is shown or logged.
QString redactUrlSecrets(const QString& text);

// Whether one address carries a secret that redactUrlSecrets would hide: user information, panel
// credentials in its path ("/live/USER/PASS/...", "/USER/PASS/123.ts") or a credential query
// value. Made for scanning every stream address of a catalogue: no regular expression, no copy.
bool carriesUrlSecrets(QStringView url);

// Where a panel's account sits in an address's path ("/live/USER/PASS/...", "/USER/PASS/123"):
// the index of the password among the path's "/"-separated segments (0 is the empty one before
// the leading "/"), whether the password is there or was emptied; none for any other path.
std::optional<qsizetype> panelPasswordSegment(QStringView path);

}  // namespace orvane
