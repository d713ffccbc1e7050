#pragma once

#include <QString>

namespace orvane {

// The text with the secrets that stream addresses carry replaced by "***": user information
// ("user:pass@"), panel credentials in paths ("/live/USER/PASS/", "/USER/PASS/123.ts") and the
// values of credential query keys (username, password, token, the relay's "u" and the like).
// Every engine message, error text and log line that may hold a stream address passes through
// here before it is shown or logged.
QString redactUrlSecrets(const QString& text);

}  // namespace orvane
