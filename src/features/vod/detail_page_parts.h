#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/media_item.h"

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class CatalogView;
class L10n;

// Pieces both detail pages build the same way.
struct VodScreenDeps;

namespace detail_parts {

// Calls `changed` whenever an input both detail pages show changes (texts, history, watchlist,
// catalogue, the adult and lock settings, the session unlock, and playback when given).
void watchDetailInputs(QObject* context, const VodScreenDeps& deps,
                       const std::function<void()>& changed);

// A vertical scroll area on the page's background holding a column; the column is returned.
QScrollArea* makeScrollArea(QWidget* parent, QVBoxLayout** column);

// Plot, director and cast (at most three lines); null when all three are blank.
QWidget* makeTextBlock(const MediaItem& item, const L10n& l10n, QWidget* parent);

// The critic rating as the page shows it, in the language's digits; none when there is none.
std::optional<QString> ratingText(const std::optional<QString>& rating, const L10n& l10n);

// A section heading in the page's column.
QWidget* makeHeading(const QString& text, QWidget* parent);

// The row of similar titles: a strip of 120 × 180 posters, 230 high, 10 apart; `locked` says
// which carry the lock mark.
CatalogView* makeSimilarRow(const QList<MediaItem>& titles, const L10n& l10n,
                            std::function<bool(const MediaItem&)> locked,
                            std::function<void(const MediaItem&)> onChoose, QWidget* parent);

}  // namespace detail_parts

}  // namespace orvane
