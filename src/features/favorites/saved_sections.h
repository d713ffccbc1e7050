#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "models/media_item.h"
#include "ui/catalog_view/poster_card_delegate.h"

class QWidget;

namespace orvane {

class CatalogDelegate;
class CatalogView;

// The pieces the saved-list and result pages share: section titles, poster rails and channel
// lists that grow with their rows inside a page that scrolls as a whole.

QWidget* makeSectionTitle(const QString& text, QWidget* parent);

// A rail of 120 × 180 posters `gap` apart, `height` high in all.
CatalogView* makePosterRail(PosterCardDelegate::Marks marks, double height, double gap,
                            QWidget* parent);

// A list of channel tiles 8 px apart that is as high as its rows.
CatalogView* makeChannelList(std::unique_ptr<CatalogDelegate> delegate, double rowHeight,
                             QWidget* parent);
// Hands the list its items and makes it as high as they need.
void setChannelListItems(CatalogView* list, QList<MediaItem> items, double rowHeight);

}  // namespace orvane
