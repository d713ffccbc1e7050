/*
 * Derives everything the favourites page shows from the saved entries, the catalogue and two
 * filters: the folder list, the resolved and shown items, the hero strip and hero item, and which
 * body to show. deriveFavoritesPage is a pure function. FavoritesPageState holds the kind and
 * folder filters, and its derive drops a folder filter that resolves nothing and derives again.
 * The pills and the summary line read the folder-filtered counts, not the kind-filtered ones, so
 * every kind's pill stays while one kind is chosen.
 */
#include "features/favorites/favorites_page.h"

#include <QSet>

#include <algorithm>

#include "core/utils/text_rules.h"

namespace orvane {

namespace {

// The strip takes at most 8 channels, and movies and series only fill it up to 6.
constexpr qsizetype kStripMax = 8;
constexpr qsizetype kStripFill = 6;

QStringList foldersOf(const QList<FavoriteEntry>& favorites) {
  QSet<QString> seen;
  QStringList folders;
  for (const FavoriteEntry& entry : favorites) {
    // Entries with no folder, or an empty one, are skipped. A folder named by several entries is
    // listed once.
    if (!entry.folder || entry.folder->isEmpty() || seen.contains(*entry.folder)) continue;
    seen.insert(*entry.folder);
    folders.append(*entry.folder);
  }
  // Code-unit order, case-sensitive.
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
  return folders;
}

// Copies only the lists the kind asks for. FavKind::all copies all three.
SavedItems filterKind(const SavedItems& resolved, FavKind kind) {
  SavedItems shown;
  if (kind == FavKind::all || kind == FavKind::live) shown.live = resolved.live;
  if (kind == FavKind::all || kind == FavKind::vod) shown.movies = resolved.movies;
  if (kind == FavKind::all || kind == FavKind::series) shown.series = resolved.series;
  return shown;
}

}  // namespace

// For example, 2 channels, 3 movies and 5 series give 2 + 3 + 1 = 6 items. 7 channels give those 7
// with nothing added, and 10 channels give 8.
QList<MediaItem> favoritesHeroStrip(const SavedItems& shown) {
  QList<MediaItem> strip = shown.live.mid(0, kStripMax);
  const qsizetype live = strip.size();
  if (live < kStripFill) strip.append(shown.movies.mid(0, kStripFill - live));
  const qsizetype filled = strip.size();
  if (filled < kStripFill) strip.append(shown.series.mid(0, kStripFill - filled));
  return strip;
}

FavoritesPage deriveFavoritesPage(const FavoritesInputs& inputs, FavKind kind,
                                  const std::optional<QString>& folder) {
  FavoritesPage page;
  page.folder = folder;
  page.folders = foldersOf(inputs.favorites);
  // Keyed by id. Of two entries with one id, the later one replaces the earlier.
  for (const FavoriteEntry& entry : inputs.favorites) page.entries.insert(entry.id, entry);
  // Without a catalogue, resolved stays empty.
  if (inputs.catalog)
    page.resolved = resolveSavedItems(inputs.favorites, *inputs.catalog, inputs.visible, folder);
  page.shown = filterKind(page.resolved, kind);
  page.heroStrip = favoritesHeroStrip(page.shown);
  if (!page.shown.live.isEmpty()) {
    page.heroItem = page.shown.live.first();
  } else if (!page.shown.movies.isEmpty()) {
    page.heroItem = page.shown.movies.first();
  } else if (!page.shown.series.isEmpty()) {
    page.heroItem = page.shown.series.first();
  }
  // Favourites exist, yet none resolves under the folder filter.
  page.nothingResolved = page.resolved.isEmpty() && !inputs.favorites.isEmpty();
  // The spinner shows only when there is something to wait for. No favourites and no catalogue
  // give the empty body.
  if (!inputs.catalog && !inputs.favorites.isEmpty()) {
    page.body = FavoritesPage::Body::loading;
  } else if (inputs.favorites.isEmpty() || page.nothingResolved) {
    page.body = FavoritesPage::Body::empty;
  } else {
    page.body = FavoritesPage::Body::content;
  }
  return page;
}

QList<FavoritesPage::Pill> FavoritesPage::pills() const {
  // The "all" pill counts every resolved kind, even when it is 0.
  QList<Pill> out{{FavKind::all, QStringLiteral("all"), resolved.total()}};
  if (!resolved.live.isEmpty())
    out.append({FavKind::live, QStringLiteral("live"), resolved.live.size()});
  if (!resolved.movies.isEmpty())
    out.append({FavKind::vod, QStringLiteral("movies"), resolved.movies.size()});
  if (!resolved.series.isEmpty())
    out.append({FavKind::series, QStringLiteral("series"), resolved.series.size()});
  return out;
}

QString FavoritesPage::mixLine(const L10n& l10n) const {
  QStringList parts;
  // A kind adds its counted text only when it has items: 3 channels and no movies or series give
  // only the channel part.
  const auto add = [&](qsizetype n, const char* key) {
    if (n > 0) parts.append(l10n.counted(QLatin1String(key), n));
  };
  add(resolved.live.size(), "count_channels");
  add(resolved.movies.size(), "count_movies");
  add(resolved.series.size(), "count_series");
  if (parts.isEmpty()) return l10n.t(QStringLiteral("no_favorites"));
  return parts.join(QStringLiteral(" · "));
}

void FavoritesPageState::toggleFolder(const QString& folder) {
  if (folder_ == folder) {
    folder_.reset();
  } else {
    folder_ = folder;
  }
}

FavoritesPage FavoritesPageState::derive(const FavoritesInputs& inputs) {
  FavoritesPage page = deriveFavoritesPage(inputs, kind_, folder_);
  // Dropped only once a catalogue is there. While it loads, every folder resolves nothing, and the
  // filter must survive that.
  if (folder_ && inputs.catalog && page.resolved.isEmpty()) {
    folder_.reset();
    page = deriveFavoritesPage(inputs, kind_, folder_);
  }
  return page;
}

std::optional<FolderChange> folderChangeFor(const std::optional<QString>& answer) {
  // No answer (cancel) means no change at all.
  if (!answer) return std::nullopt;
  const QString text = trimText(*answer);
  // A blank text removes the folder, carried as a FolderChange whose folder is empty.
  if (text.isEmpty()) return FolderChange{std::nullopt};
  return FolderChange{text};
}

}  // namespace orvane
