#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/utils/l10n.h"
#include "models/catalog_snapshot.h"
#include "models/favorite_entry.h"
#include "models/media_item.h"
#include "state/saved_items.h"

namespace orvane {

// The kind filter of the favourites page.
enum class FavKind { all, live, vod, series };

// What the favourites page shows, derived whole from its inputs and filters on every change.
struct FavoritesPage {
  enum class Body { loading, empty, content };

  QStringList folders;                       // distinct, sorted by code units
  QHash<QString, FavoriteEntry> entries;     // by item id
  SavedItems resolved;                       // after the folder filter
  SavedItems shown;                          // after the kind filter as well
  QList<MediaItem> heroStrip;                // 0..8 items
  std::optional<MediaItem> heroItem;
  bool nothingResolved = false;
  Body body = Body::empty;
  // The folder filter the page was derived with (dropped when its folder held nothing).
  std::optional<QString> folder;

  // One kind pill: its kind, the label key and the count.
  struct Pill {
    FavKind kind;
    QString labelKey;
    qsizetype count;
  };
  // "all" always, then the kinds that resolved anything.
  QList<Pill> pills() const;
  // "3 Channels · 2 Movies", or the "no_favorites" text when nothing resolved.
  QString mixLine(const L10n& l10n) const;
};

struct FavoritesInputs {
  const QList<FavoriteEntry>& favorites;  // newest first
  const CatalogSnapshot* catalog = nullptr;  // none while it loads
  std::function<QList<MediaItem>(const QList<MediaItem>&)> visible;  // dead-stream filter
};

// The strip over the page: up to 8 channels, then movies and series to fill it up to 6.
QList<MediaItem> favoritesHeroStrip(const SavedItems& shown);

// Derives the page for the given filters exactly as asked.
FavoritesPage deriveFavoritesPage(const FavoritesInputs& inputs, FavKind kind,
                                  const std::optional<QString>& folder);

// The page's own filters and edit mode, which live as long as the page. A folder filter whose
// folder no longer holds any favourite that resolves is dropped as the page is derived: the
// empty page hides the folder chips, so such a filter could never be cleared otherwise.
class FavoritesPageState {
 public:
  FavKind kind() const { return kind_; }
  const std::optional<QString>& folder() const { return folder_; }
  bool editing() const { return editing_; }

  void setKind(FavKind kind) { kind_ = kind; }
  // Choosing the chosen folder again clears the filter.
  void toggleFolder(const QString& folder);
  void toggleEditing() { editing_ = !editing_; }

  FavoritesPage derive(const FavoritesInputs& inputs);

 private:
  FavKind kind_ = FavKind::all;
  std::optional<QString> folder_;
  bool editing_ = false;
};

// What the folder dialog's answer does: nothing for no answer (cancelled), a cleared folder for
// an empty or blank text, else that folder.
struct FolderChange {
  std::optional<QString> folder;  // none: remove the folder
};
std::optional<FolderChange> folderChangeFor(const std::optional<QString>& answer);

}  // namespace orvane
