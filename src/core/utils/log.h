#pragma once

#include <QLoggingCategory>
#include <QString>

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

// Every text that goes to the log passes through here: web addresses keep their scheme and
// host only (paths carry stream ids and panel logins), and credential pairs lose their values.
QString logSafe(const QString& text);

}  // namespace orvane
