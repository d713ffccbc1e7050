#pragma once

#include "catalog/browse_index_key.h"
#include "models/category.h"
#include "models/media_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// Poster groups in display order; "Yetişkin" is not listed and always comes last.
inline constexpr std::array<QStringView, 24> posterGroupOrder = {
    u"Netflix", u"Disney+", u"Prime Video", u"Apple TV+", u"HBO",      u"Exxen",
    u"BluTV",   u"Gain",    u"Tivibu",      u"Tabi",      u"beIN",     u"Mubi",
    u"Aksiyon", u"Komedi",  u"Dram",        u"Korku",     u"Gerilim",  u"Bilim Kurgu",
    u"Animasyon", u"Belgesel", u"Aile",     u"Romantik",  u"Yerli",    u"Diğer"};

// The group of a movie or series: "Yetişkin" for adult titles, else the first streaming brand or
// genre its name and category name name, else the formatted category label, else "Diğer". Pass
// the empty text for a title without category.
QString classifyPosterBrand(const QString& name, const QString& categoryName);

// What the poster classification reads of one title, as plain values.
struct PosterInput {
  QString id;
  QString name;
  QString categoryName;  // empty when no category has the title's category id
};

struct PosterIndexRow {
  int position = 0;   // in the item list
  QString country;    // the adult pack for adult titles, else the detected country
  QString group;
  QString lowerName;
};

// The classified titles in browse order (adult titles last, then by lower-case name) and what the
// queries need.
struct PosterIndexParts {
  std::vector<PosterIndexRow> rows;
  std::vector<std::pair<QString, std::vector<int>>> byCountry;  // adult titles under "Yetişkin"
  QHash<QString, int> rowById;   // the first row of an id
  QStringList groupLabels;       // distinct, in row order
  QStringList adultPacks;        // countries of the adult rows, distinct, in row order
};

// Classifies and sorts the titles: the background worker's whole job. Uses nothing but its
// argument and the calling thread's memo caches.
PosterIndexParts computePosterRows(const std::vector<PosterInput>& titles);

// The movies or the series of a catalogue by poster group (and, for adult titles, by pack).
// Immutable; copies share their data. Build, query and remember on one thread (the UI thread).
class PosterBrowseIndex {
 public:
  // From this many titles buildAsync classifies in the background worker.
  static constexpr qsizetype kWorkerThreshold = 280;
  // How many indexes are remembered.
  static constexpr int kRememberedIndexes = 4;

  // Builds at once on the calling thread.
  PosterBrowseIndex(const QList<MediaItem>& titles, const QList<Category>& categories);

  // The placeholder while a build runs: every title in order in group "Diğer", no country.
  static PosterBrowseIndex skeleton(const QList<MediaItem>& titles);

  // Builds inline below kWorkerThreshold titles, else in the background worker; never a
  // skeleton, never remembered here. Fails when the worker fails (the caller then builds inline).
  static QCoro::Task<PosterBrowseIndex> buildAsync(QList<MediaItem> titles,
                                                   QList<Category> categories);

  static std::optional<PosterBrowseIndex> cached(const BrowseIndexKey& key);
  // Remembers a finished index under the key (a key already remembered keeps its place); the
  // first remembered key leaves once there are more than four. A skeleton is ignored.
  static void remember(const BrowseIndexKey& key, const PosterBrowseIndex& index);

  bool isSkeleton() const;
  const QList<MediaItem>& sourceItems() const;
  const std::vector<PosterIndexRow>& rows() const;
  const MediaItem& titleOf(const PosterIndexRow& row) const;

  // The groups present in display order, "Yetişkin" last or, when hiding adult titles, left out.
  QStringList groups(bool hideAdult) const;
  // The packs of a group: the adult countries for "Yetişkin" (unless hidden), else none.
  QStringList packs(const std::optional<QString>& group, bool hideAdult) const;
  // The packs of the adult titles in the country order, then "Genel", then the others.
  QStringList countries() const;
  // The titles of a group (all without one), of one country or adult pack when given.
  QList<MediaItem> items(const std::optional<QString>& group, bool hideAdult,
                         const std::optional<QString>& country = std::nullopt) const;
  std::optional<QString> groupOf(const QString& id) const;
  std::optional<QString> countryOf(const QString& id) const;

 private:
  struct Data;
  PosterBrowseIndex(QList<MediaItem> titles, PosterIndexParts parts, bool skeleton);
  const PosterIndexRow* firstRowOf(const QString& id) const;

  std::shared_ptr<const Data> d_;
};

// The poster memo of the calling thread; for tests and benchmarks.
qsizetype posterBrandMemoSize();
void clearPosterBrandMemo();

}  // namespace orvane
