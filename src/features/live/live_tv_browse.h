#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/utils/l10n.h"
#include "models/media_item.h"
#include "ui/layout/tv_browse_metrics.h"

class QStackedLayout;
class QVBoxLayout;

namespace orvane {

class CatalogView;
class ChannelRowDelegate;
class EmptyView;
class HubIconButton;
class KitLabel;
class LastWatchedHero;
class TvCountryRail;

// What the live page hands to its browse pane on every build. Callbacks that are empty offer
// nothing (the remove and clear actions exist only on the recently watched list).
struct LiveTvBrowseInputs {
  L10n l10n;
  QString channelCountLabel;
  QStringList countries;
  QStringList packs;
  std::optional<QString> selectedCountry;
  std::optional<QString> selectedPack;
  std::function<void(const QString&)> onCountry;
  std::function<void(const QString&)> onPack;
  QList<MediaItem> channels;
  std::optional<MediaItem> hero;
  std::optional<QString> heroNowTitle;
  QSet<QString> favoriteIds;
  std::function<bool(const MediaItem&)> isLocked;
  std::function<void()> onHome;
  std::function<void()> onSearch;
  std::function<void()> onPlayHero;
  std::function<void(const MediaItem&, int)> onOpenChannel;
  std::function<void(const MediaItem&)> onToggleFavorite;
  std::function<void()> onOpenSettings;
  std::function<void(const MediaItem&)> onRemoveRecent;
  std::function<void()> onClearRecents;
  std::optional<QString> playingId;
  bool indexLoading = false;
  QHash<QString, QString> nowTitles;
  std::optional<QString> lastWatchedId;
};

// The channel pane at the right of the live page: the header with the search and (on the
// recently watched list) clear buttons, the banner area, the hero card, the channel list with
// fixed-height rows, and the footer hint. Decides only where the focus starts and scrolling to
// the playing or last watched row: once when first shown and again only when the playing id, the
// last watched id or the number of channels change.
class TvChannelPane : public QWidget {
  Q_OBJECT

 public:
  TvChannelPane(const TvBrowseMetrics& metrics, QWidget* banners, QWidget* parent = nullptr);

  void setInputs(const LiveTvBrowseInputs& inputs);
  // The sizes of a new window size: header, hero, rows, footer and insets follow.
  void setMetrics(const TvBrowseMetrics& metrics);
  const TvBrowseMetrics& metrics() const { return m_; }

  // The row that takes the focus: the playing row, else the last watched one, else the first.
  static int focusIndexOf(const QList<MediaItem>& channels, const std::optional<QString>& playingId,
                          const std::optional<QString>& lastWatchedId);
  // The row scrolled to: the playing row, else the last watched one; -1 for none.
  static int targetIndexOf(const QList<MediaItem>& channels, const std::optional<QString>& playingId,
                           const std::optional<QString>& lastWatchedId);

  CatalogView* list() const { return list_; }
  EmptyView* emptyView() const { return empty_; }
  LastWatchedHero* hero() const { return hero_; }
  HubIconButton* clearButton() const { return clear_; }
  HubIconButton* searchButton() const { return search_; }
  QString footerHint() const;
  // How many times the list was scrolled to its target (for tests of the scroll rule).
  int scrollCount() const { return scrolls_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ensureList();
  void rebuildHeader();
  void rebuildHero();
  void rebuildFooter();
  void scheduleScroll();
  void scrollToTarget();

  TvBrowseMetrics m_;
  LiveTvBrowseInputs in_;
  bool hasInputs_ = false;
  QVBoxLayout* column_ = nullptr;
  QWidget* header_ = nullptr;
  KitLabel* caption_ = nullptr;
  HubIconButton* search_ = nullptr;
  HubIconButton* clear_ = nullptr;
  QWidget* heroBox_ = nullptr;
  QVBoxLayout* heroLayout_ = nullptr;
  LastWatchedHero* hero_ = nullptr;
  QString heroSignature_;
  QStackedLayout* body_ = nullptr;
  CatalogView* list_ = nullptr;
  ChannelRowDelegate* rowDelegate_ = nullptr;  // owned by list_
  EmptyView* empty_ = nullptr;
  QWidget* footer_ = nullptr;
  QString footerHint_;
  bool firstScrollDone_ = false;
  bool scrollQueued_ = false;
  int scrolls_ = 0;
};

// The live TV page body: the country rail at the left, a divider, and the channel pane. Keeps
// nothing between builds but its widgets: the rail is made again when what it shows changes,
// the pane is updated in place (so its scroll position and focus survive).
class LiveTvBrowse : public QWidget {
  Q_OBJECT

 public:
  // `banners` (may be null) is shown above the hero and taken over.
  explicit LiveTvBrowse(QWidget* banners = nullptr, QWidget* parent = nullptr);

  void setInputs(const LiveTvBrowseInputs& inputs);

  TvCountryRail* rail() const { return rail_; }
  TvChannelPane* pane() const { return pane_; }
  const TvBrowseMetrics& metrics() const { return m_; }

 protected:
  // The sizes are shares of the window's: they are taken again whenever it may have changed.
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildRail();
  void followWindow();

  TvBrowseMetrics m_;
  LiveTvBrowseInputs in_;
  bool hasInputs_ = false;
  QString railSignature_;
  QWidget* railHost_ = nullptr;
  QVBoxLayout* dividerBox_ = nullptr;
  QVBoxLayout* railBox_ = nullptr;
  TvCountryRail* rail_ = nullptr;
  TvChannelPane* pane_ = nullptr;
};

}  // namespace orvane
