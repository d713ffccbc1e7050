#pragma once

#include <QString>
#include <QStringView>

namespace orvane {

// The name of the language of an ISO 639 code ("tr", "tur", "ger", "pt-BR") in the viewer's
// language ("tr", "en", "de", "ar"): "tur" is "Türkçe" to a Turkish viewer, "Turkish" to an
// English one, "Türkisch" to a German one. Empty when the code names no language known to the
// locale data ("und", "mul", "xyz"): the caller then shows the code itself.
QString languageName(QStringView code, const QString& viewerLanguage);

}  // namespace orvane
