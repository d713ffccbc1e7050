#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/utils/l10n.h"

namespace orvane {

// The languages the phone's page is written in.
inline constexpr const char* kPortalLanguages[] = {"tr", "en", "de", "ar"};

// The language of the phone's page for the phone's Accept-Language header: the most wanted of
// the four the page is written in ("de-AT;q=0.8" counts as German), Turkish when none is.
QString portalLanguageOf(QByteArrayView acceptLanguage);

// The form page the portal serves at "/", UTF-8, in the language of `texts` (right to left for
// Arabic). It sends the token of its own address back with the submission and shows every answer
// as plain text.
QByteArray tvPortalPage(const L10n& texts);

}  // namespace orvane
