#pragma once

#include <QByteArray>

namespace orvane {

// The form page the portal serves at "/", UTF-8. It sends the token of its own address back with
// the submission and shows every answer as plain text.
const QByteArray& tvPortalPage();

}  // namespace orvane
