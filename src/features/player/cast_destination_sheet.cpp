/*
 * Builds the cast destination rows from the cast state and the optional device name, then shows
 * them in a choice picker titled with the localised "cast_to_tv" text. Gives back the picked
 * destination, or none when the picker gives none.
 */
#include "features/player/cast_destination_sheet.h"

namespace orvane {

QCoro::Task<std::optional<player_sheets::CastDestination>> showCastDestinationSheet(
    bool castAvailable, bool casting, QWidget* context, L10n l10n,
    std::optional<QString> deviceName) {
  QList<ChoiceItem<player_sheets::CastDestination>> rows =
      player_sheets::castRows(castAvailable, casting, deviceName, l10n);
  const QString title = l10n.t(QStringLiteral("cast_to_tv"));
  QCoro::Task<std::optional<player_sheets::CastDestination>> picking =
      showChoicePicker<player_sheets::CastDestination>(context, std::move(rows), title);
  std::optional<player_sheets::CastDestination> chosen = co_await std::move(picking);
  co_return chosen;
}

}  // namespace orvane
