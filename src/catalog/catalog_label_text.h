#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include "core/utils/l10n.h"

// The labels the app makes for its catalogue (countries, live sections, the user packs, the
// adult group and its "Genel" pack, the poster genres) are Turkish constants: they are what is
// matched, keyed and stored (locks, remembered choices, packs). Only where one is drawn does it
// become the viewer's word, through its translation key; any other label is the panel's own name
// and is drawn as it stands. Pure functions.
namespace orvane {

// The translation key of an app-made label; none for a panel's own name.
std::optional<QString> catalogLabelKey(QStringView label);

// The label as the viewer reads it.
QString catalogLabelText(const QString& label, const L10n& l10n);

// Every key of the table, for the check that each is in every language's table.
QStringList catalogLabelKeys();

}  // namespace orvane
