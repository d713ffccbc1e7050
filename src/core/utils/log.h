#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// One category per layer. Debug and info are off unless asked for
// (QT_LOGGING_RULES="orvane.*.debug=true"); warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcBackend)
Q_DECLARE_LOGGING_CATEGORY(lcPanel)
Q_DECLARE_LOGGING_CATEGORY(lcState)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcPortal)
Q_DECLARE_LOGGING_CATEGORY(lcFeatures)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace orvane {

// A layer's category, as the declarations above name them: lcPanel, lcPlayer, ...
using LogCategory = const QLoggingCategory& (*)();

// Gives every log line its time, level and category ("2024-05-01 21:04:05.120 warning
// orvane.backend: ..."). The program calls it first thing; calling it again changes nothing.
void installLogFormat();

// Every text that goes to the log passes through here. A web address keeps its scheme, its host
// and what names the endpoint: its first path segment ("/live/…", "/auth/…"), or a script with
// the panel action it was asked for ("/player_api.php?action=get_live_streams"). Nothing that can
// carry a credential stays: user information, the rest of the path (panel stream paths hold the
// account), other query values; credential pairs written outside an address lose their values.
// A path of two or more segments that name no known endpoint ("/USER/PASS/playlist.m3u",
// "/get/USER/PASS") may be an account: only the scheme and host stay.
QString logSafe(const QString& text);

// A failure's own text, fit for the log (through logSafe): an app failure's or an HTTP failure's
// message, another exception's what(), "unknown failure" for anything else.
QString failureText(const std::exception_ptr& failure);

}  // namespace orvane
