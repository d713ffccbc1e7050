/*
 * Builds the frame around the tab branches: a row holding an optional side rail and a column with
 * the offline strip above the branch container, all inside one focus traversal group on a
 * cinematic background. rebuildFrame makes a whole new frame on each viewport generation and
 * carries the branch container and any focus inside it over. refreshRail throws the rail away and
 * builds it again when the location, the catalogue counts, the texts, the guide setting or the
 * theme change. counts_ is written by onCatalogChanged and read by buildRail. Rail tabs go to
 * branches, rail actions push routes, and Back anywhere in the shell leads home first.
 */
#include "features/live/main_shell.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/utils/l10n.h"
#include "features/live/shell_icons.h"
#include "features/navigation/catalog_refresh_notice.h"
#include "state/app_settings.h"
#include "state/catalog_controller.h"
#include "state/connectivity.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "ui/app_brand_lockup.h"
#include "ui/cinematic_background.h"
#include "ui/elided_text.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/focus/unlock_nested_directional_focus.h"
#include "ui/focus/vertical_list_focus_policy.h"
#include "ui/layout/viewport_sync.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_host.h"

namespace orvane {

namespace shell_detail {

// Home is tested first and gives -1, so no tab is marked; "/live" and any unknown path fall
// through to 0. "/movies/123" gives 1, and go(1) then opens kBranchPaths[2], "/movies".
int indexFor(const QString& location) {
  if (location.startsWith(QLatin1String("/home"))) return -1;
  if (location.startsWith(QLatin1String("/movies"))) return 1;
  if (location.startsWith(QLatin1String("/series"))) return 2;
  if (location.startsWith(QLatin1String("/favorites"))) return 3;
  if (location.startsWith(QLatin1String("/settings"))) return 4;
  return 0;
}

// Clearing OmitGroupSeparator turns the separators on even when the locale's options had them off,
// so 1234567 is always grouped.
QString fmtCount(qint64 count, const QLocale& locale) {
  QLocale grouped = locale;
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouped.toString(count);
}

// A prefix match, so "/live/sports" hides the rail too; "/favorites" and "/settings" keep it.
bool railHiddenFor(const QString& location) {
  static const char* const kOwnNavigation[] = {"/home", "/live", "/movies", "/series"};
  for (const char* prefix : kOwnNavigation)
    if (location.startsWith(QLatin1String(prefix))) return true;
  return false;
}

}  // namespace shell_detail

namespace {

using shell_detail::fmtCount;

// Home sits at 0 and tab i at i + 1, which is the same numbering indexFor uses; go() adds the 1.
constexpr const char* kBranchPaths[] = {"/home",   "/live",      "/movies",
                                        "/series", "/favorites", "/settings"};

struct TabSpec {
  const char* label;
  ShellIcon icon;
  // Live reads counts_[0], movies counts_[1] and series counts_[2]; favourites and settings show
  // no number.
  int count;  // index into the counts, -1 for none
};

// The order must match indexFor's numbers and kBranchPaths[i + 1]. The stats chips reuse the first
// three icons by index.
constexpr TabSpec kTabs[] = {{"live", ShellIcon::television, 0},
                             {"movies", ShellIcon::film, 1},
                             {"series", ShellIcon::stackedVideos, 2},
                             {"favorites", ShellIcon::heart, -1},
                             {"settings", ShellIcon::gear, -1}};

struct ActionSpec {
  const char* label;
  ShellIcon icon;
  // The label is used both as the translation key and as the tile's object-name suffix.
  const char* path;
};

constexpr ActionSpec kSearch{"search", ShellIcon::magnifier, "/search"};
constexpr ActionSpec kEpg{"epg", ShellIcon::grid, "/epg"};
constexpr ActionSpec kMultiView{"multi_view", ShellIcon::dashboard, "/multiview"};
constexpr ActionSpec kHistory{"history", ShellIcon::clockArrow, "/history"};
constexpr ActionSpec kWatchlist{"watchlist", ShellIcon::bookmark, "/watchlist"};

// The colour goes into the WindowText role of the palette, which is the role a QLabel draws its
// text with.
QLabel* shellTextLabel(const QString& text, double size, int weight, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(makeAppFont(kManropeFamily, size, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgba(color));
  label->setPalette(pal);
  return label;
}

QLabel* shellIconLabel(ShellIcon icon, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("shellIcon"));
  label->setFixedSize(size, size);
  // The pixmap is painted at the application's device pixel ratio, so the icon stays sharp on
  // high-density screens.
  label->setPixmap(paintShellIcon(icon, size, color, qApp->devicePixelRatio()));
  return label;
}

// A label that keeps its whole text in the width it gets: a word too wide for it is drawn a
// little smaller, down to `minScale` of its size, and only past that is it elided. The rail's
// counters read "Channels", "Kanal" or "مسلسلات" whole at every window size.
class FittedLabel : public QLabel {
 public:
  // minPointSize_ is fixed from the starting font; every later fit starts again from font_, so a
  // label that grows back gets its full size again.
  FittedLabel(const QString& text, const QFont& font, double minScale, QWidget* parent)
      : QLabel(parent), full_(text), font_(font), minPointSize_(font.pointSizeF() * minScale) {
    // A minimum of 1 lets the layout squeeze the label below its text width; resizeEvent then
    // shrinks or elides the text.
    setMinimumWidth(1);
    // The layout shares the width out; the text fits itself into its share.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFont(font_);
    setText(text);
  }

  // The hint asks for the whole text at full size, so the layout gives it that much room whenever
  // there is space.
  QSize sizeHint() const override {
    return {QFontMetrics(font_).horizontalAdvance(full_), QLabel::sizeHint().height()};
  }

 protected:
  // Shrinks in steps of 5% of the starting size. For 13pt with minScale 0.75, the floor is 9.75pt
  // and each step is 0.65pt, so the font goes 13, 12.35, 11.7 and on until the text fits or the
  // next step would pass the floor. Text still too wide after that is elided to the room.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const int room = contentsRect().width();
    QFont fitted = font_;
    const double step = font_.pointSizeF() * 0.05;
    while (QFontMetrics(fitted).horizontalAdvance(full_) > room &&
           fitted.pointSizeF() - step >= minPointSize_)
      fitted.setPointSizeF(fitted.pointSizeF() - step);
    setFont(fitted);
    setText(elidedText(QFontMetrics(fitted), full_, room));
  }

 private:
  QString full_;
  QFont font_;
  double minPointSize_;
};

// A box painted with a fill, an optional border and a corner radius.
class RoundedBox : public QWidget {
 public:
  RoundedBox(QColor fill, QColor border, double radius, QWidget* parent = nullptr)
      : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulling the rectangle in by half a pixel puts the 1-pixel pen on pixel centres, so the
    // border is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // An invalid border colour, such as the default QColor the tabs pass, draws no outline.
    painter.setPen(border_.isValid() ? QPen(border_, 1) : Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(r, radius_, radius_);
  }

 private:
  QColor fill_;
  QColor border_;
  double radius_;
};

// The rail's backdrop: a vertical gradient, an accent edge on the right and a faint glow past it.
class SideRail : public QWidget {
 public:
  SideRail(QColor accent, QWidget* parent) : QWidget(parent), accent_(std::move(accent)) {
    setObjectName(QStringLiteral("sideRail"));
    // The rail's width is fixed. ShellRow reads the rail's geometry to place the glow just right
    // of it.
    setFixedWidth(MainShell::kRailWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    // The top blends the surface 6% toward the accent and the bottom is the page background. A
    // 1-pixel accent line at 22% marks the right edge.
    fill.setColorAt(0, blendColor(QColor::fromRgba(kThemeSurface), accent_, 0.06));
    fill.setColorAt(1, QColor::fromRgba(kThemeBackground));
    painter.fillRect(rect(), fill);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), withOpacity(accent_, 0.22));
  }

 private:
  QColor accent_;
};

// The row of rail and content. It paints the rail's glow behind the content, since the rail
// cannot paint past its own edge.
class ShellRow : public QWidget {
 public:
  void setRail(QWidget* rail) {
    // Held as a QPointer, so a rail that has been deleted reads as null and paintEvent skips it.
    rail_ = rail;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!rail_ || rail_->isHidden()) return;
    const QRect railBox = rail_->geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip removes everything up to the rail's right edge, so only the part of the glow that
    // falls on the content is drawn.
    painter.setClipRect(rect().adjusted(railBox.right() + 1, 0, 0, 0));
    const BoxShadow glow{withOpacity(paletteAccent(palette()), 0.06), QPointF(6, 0), 24};
    paintBoxShadows(painter, railBox, 0, {glow});
  }

 private:
  QPointer<QWidget> rail_;
};

// The strip that says the app is offline; it takes no space until a probe said so. Its fill
// fades in each time it appears.
class OfflineStrip : public QWidget {
 public:
  static constexpr int kFadeMs = 200;

  // sync() runs once at the end, so the strip is right before the first status change arrives.
  OfflineStrip(OnlineStatusProvider& online, const L10n& l10n, QWidget* parent)
      : QWidget(parent), online_(online), fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("offlineStrip"));
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      fill_ = value.value<QColor>();
      update();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(8);
    row->addWidget(shellIconLabel(ShellIcon::wifiOff, 16, QColor::fromRgba(kWarning), this));
    auto* text = shellTextLabel(l10n.t(QStringLiteral("offline_banner")), 12, 600, kThemeTextLight, this);
    text->setObjectName(QStringLiteral("offlineStripText"));
    row->addWidget(text, 1);
    connect(&online_, &OnlineStatusProvider::onlineStatusChanged, this, [this] { sync(); });
    sync();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
  }

 private:
  static constexpr QRgb kWarning = kThemeGold;

  // Only a known false value counts as offline; while the status is loading or has no value, the
  // strip stays hidden.
  void sync() {
    const AsyncValue<bool>& status = online_.state();
    const bool offline = status.hasValue() && !status.value();
    setVisible(offline);
    const QColor shown = withOpacity(QColor::fromRgba(kWarning), 0.16);
    const QColor target = offline ? shown : withOpacity(shown, 0);
    // Comparing with target_ keeps repeated reports of the same status from restarting the fade.
    if (target == target_) return;
    target_ = target;
    fade_->stop();
    if (!offline) {
      // Hidden at once; the next appearance fades in from nothing again.
      fill_ = target;
      return;
    }
    // After a hide, fill_ is transparent, so each new appearance fades from nothing up to 16% gold
    // over kFadeMs.
    fade_->setStartValue(fill_);
    fade_->setEndValue(target);
    fade_->start();
  }

  // Held by reference: the provider must outlive the strip, as MainShell::Inputs requires.
  OnlineStatusProvider& online_;
  QVariantAnimation* fade_;
  QColor fill_ = withOpacity(QColor::fromRgba(kWarning), 0);
  QColor target_ = fill_;
};

}  // namespace

// onCatalogChanged runs while frame_ is still null, so it only stores the counts. rebuildFrame
// then builds the first rail with them. The application-wide filter lets eventFilter see mouse
// Back presses on any child of the shell.
MainShell::MainShell(Inputs inputs, QWidget* branchContainer, QWidget* parent)
    : QWidget(parent), in_(inputs), router_(inputs.router), branchContainer_(branchContainer) {
  setObjectName(QStringLiteral("mainShell"));
  location_ = router_.currentLocation();
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  connect(&in_.l10n, &L10nProvider::l10nChanged, this, &MainShell::refreshTexts);
  connect(&in_.settings.epgEnabled(), &SettingNotifier::valueChanged, this,
          &MainShell::refreshTexts);
  connect(&in_.catalog, &CatalogController::catalogChanged, this, &MainShell::onCatalogChanged);
  connect(&router_, &AppRouter::locationChanged, this, &MainShell::onLocationChanged);
  connect(&ViewportSync::generation(), &ViewportGeneration::changed, this,
          &MainShell::rebuildFrame);
  // The rail is built in the accent: a new one follows the theme.
  connect(AppThemeHost::instance(), &AppThemeHost::themeChanged, this, &MainShell::refreshRail);
  qApp->installEventFilter(this);
  onCatalogChanged();
  rebuildFrame();
  new CatalogRefreshNotice(in_.catalog, in_.l10n, this);
}

MainShell::~MainShell() = default;

void MainShell::onLocationChanged(const QString& location) {
  // The query is dropped before the branch test, but the stored location keeps it. A change only
  // in the query still rebuilds the rail.
  const QString path = location.section(QLatin1Char('?'), 0, 0);
  if (router_.branchIndexOf(path) < 0) return;  // a route above the shell
  if (location == location_) return;
  location_ = location;
  refreshRail();
}

void MainShell::onCatalogChanged() {
  const CatalogController::State& state = in_.catalog.state();
  // With no catalogue value, every count stays at zero.
  std::array<qint64, 3> counts{};
  if (const CatalogSnapshot* catalog = state.valueOrNull())
    counts = {catalog->liveStreams.size(), catalog->vodStreams.size(),
              catalog->seriesList.size()};
  // Catalogue updates that keep the three numbers leave the rail alone.
  if (counts == counts_) return;
  counts_ = counts;
  if (frame_) refreshRail();
}

void MainShell::rebuildFrame() {
  QPointer<QWidget> focused = QApplication::focusWidget();
  const bool focusInContent =
      focused && branchContainer_ && branchContainer_->isAncestorOf(focused);
  // Moving the branch container onto the shell first keeps it out of the old frame, whose
  // deleteLater would otherwise delete it and every branch page with it.
  if (branchContainer_) branchContainer_->setParent(this);
  if (frame_) {
    outer_->removeWidget(frame_);
    frame_->hide();
    frame_->deleteLater();
  }
  // The old rail lives inside the old frame and goes with it. Clearing the pointer stops
  // refreshRail from removing it from the new row.
  rail_ = nullptr;
  auto* frame = new QWidget(this);
  // The object name carries the viewport generation, so each rebuilt frame has a name of its own.
  frame->setObjectName(QStringLiteral("shell-%1").arg(ViewportSync::generation().value()));
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);

  auto* rowWidget = new ShellRow();
  row_ = new QHBoxLayout(rowWidget);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  auto* column = new QWidget(rowWidget);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  // A new strip for each frame; the old one is deleted with the old frame.
  strip_ = new OfflineStrip(in_.onlineStatus, in_.l10n.state(), column);
  columnLayout->addWidget(strip_);
  if (branchContainer_) {
    columnLayout->addWidget(branchContainer_, 1);
    branchContainer_->show();
  }
  row_->addWidget(column, 1);

  auto* unlock = new UnlockNestedDirectionalFocus(rowWidget);
  auto* group = new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), unlock);
  auto* background = new CinematicBackground(group, false, frame);
  frameLayout->addWidget(background);
  outer_->addWidget(frame);
  frame_ = frame;
  refreshRail();
  // focused is a QPointer, so a widget deleted with the old frame is null here and nothing gets
  // the focus.
  if (focusInContent && focused) focused->setFocus(Qt::OtherFocusReason);
}

void MainShell::refreshTexts() {
  // The strip's text is updated in place; the rail is rebuilt because every one of its labels is
  // translated.
  if (strip_)
    if (auto* text = strip_->findChild<QLabel*>(QStringLiteral("offlineStripText")))
      text->setText(in_.l10n.t(QStringLiteral("offline_banner")));
  refreshRail();
}

void MainShell::refreshRail() {
  if (!row_) return;
  QString focusedName;
  // Only the object name is kept, because the focused widget dies with the old rail. The tiles'
  // names are the same in each build, so a match in the new rail takes the focus. A tile that is
  // gone, such as the guide after it is switched off, restores nothing.
  if (QWidget* f = QApplication::focusWidget(); f && rail_ && rail_->isAncestorOf(f))
    focusedName = f->objectName();
  if (rail_) {
    row_->removeWidget(rail_);
    rail_->hide();
    rail_->deleteLater();
    rail_ = nullptr;
  }
  // On home, live, movies and series the old rail is removed and no new one is built, so rail() is
  // null.
  if (shell_detail::railHiddenFor(location_)) return;
  rail_ = buildRail();
  // Index 0 puts the rail to the left of the content column.
  row_->insertWidget(0, rail_);
  // row_ was made on a ShellRow in rebuildFrame, so this cast holds; it tells the row where to
  // paint the glow.
  static_cast<ShellRow*>(row_->parentWidget())->setRail(rail_);
  if (!focusedName.isEmpty())
    if (auto* again = rail_->findChild<QWidget*>(focusedName)) again->setFocus(Qt::OtherFocusReason);
}

QWidget* MainShell::buildRail() {
  const L10n& l10n = in_.l10n.state();
  const bool epg = in_.settings.epgEnabled().state();
  const QColor accent = paletteAccent(palette());
  const int selected = shell_detail::indexFor(location_);

  // Built without a parent; inserting it into row_ later reparents it.
  auto* rail = new SideRail(accent, nullptr);
  auto* railLayout = new QVBoxLayout(rail);
  // The 1-pixel right margin keeps the scroll area off the rail's accent line.
  railLayout->setContentsMargins(0, 0, 1, 0);
  auto* scroll = new QScrollArea(rail);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The tiles take focus; the area only follows them (else arrows would land on it and scroll).
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  // Up and Down walk the rail and stop at its ends; a page scrolled under the rail's top is not
  // above it.
  railLayout->addWidget(
      new FocusTraversalGroup(std::make_unique<VerticalListFocusPolicy>(), scroll, rail));
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(16, 20, 16, 20);
  col->setSpacing(6);
  scroll->setWidget(content);
  // The scroll area turns on the content's own fill; the rail's gradient must show through.
  content->setAutoFillBackground(false);

  // Brand tile: back to home.
  FocusableTile::Options brandOptions;
  brandOptions.onTap = [this] { goHome(); };
  brandOptions.borderRadius = CornerRadii::all(14);
  // The lockup draws its logo's glow through an effect of its own; under the tile's zoom effect
  // as well it is drawn shifted, across the ring. The ring alone marks the focus here.
  brandOptions.scaleOnFocus = false;
  // The wordmark fills the lockup to its edges: the ring keeps clear of its letters.
  brandOptions.padding = QMargins(4, 4, 4, 4);
  auto* brand = new FocusableTile(new AppBrandLockup(36, 12, AppBrandLayout::stack),
                                  std::move(brandOptions), content);
  brand->setObjectName(QStringLiteral("railBrand"));
  col->addWidget(brand, 0, Qt::AlignLeft);
  auto* tagline = shellTextLabel(l10n.t(QStringLiteral("tagline")), 12, 400, kThemeTextFaint, content);
  tagline->setWordWrap(true);
  col->addWidget(tagline);
  col->addSpacing(12);

  // The catalogue stats.
  auto* stats = new RoundedBox(withOpacity(QColor::fromRgba(kThemeBackground), 0.45),
                               withOpacity(accent, 0.28), 12, content);
  stats->setObjectName(QStringLiteral("railStats"));
  auto* statsRow = new QHBoxLayout(stats);
  statsRow->setContentsMargins(8, 10, 8, 10);
  static const char* const kStatLabels[] = {"channels_count", "movies_count", "series_count"};
  // Index i ties counts_[i], kTabs[i].icon and kStatLabels[i] together: channels, movies, series.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      auto* divider = new QWidget(stats);
      divider->setFixedSize(1, 22);
      divider->setAutoFillBackground(true);
      QPalette pal = divider->palette();
      pal.setColor(QPalette::Window, withOpacity(accent, 0.28));
      divider->setPalette(pal);
      statsRow->addWidget(divider, 0, Qt::AlignVCenter);
    }
    auto* chip = new QWidget(stats);
    chip->setObjectName(QStringLiteral("statChip%1").arg(i));
    auto* chipLayout = new QVBoxLayout(chip);
    chipLayout->setContentsMargins(4, 0, 4, 0);
    chipLayout->setSpacing(2);
    chipLayout->addWidget(shellIconLabel(kTabs[i].icon, 14, accent, chip));
    // Both number and label may shrink to 75% of their size before they are elided, so the three
    // chips share the rail's width.
    auto* number =
        new FittedLabel(fmtCount(counts_[i], l10n.locale()), makeAppFont(kManropeFamily, 13, 800), 0.75, chip);
    number->setObjectName(QStringLiteral("statCount"));
    chipLayout->addWidget(number);
    auto* label = new FittedLabel(l10n.t(QString::fromLatin1(kStatLabels[i])),
                                  makeAppFont(kManropeFamily, 10, 600), 0.75, chip);
    label->setObjectName(QStringLiteral("statLabel"));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kThemeTextFaint));
    label->setPalette(pal);
    chipLayout->addWidget(label);
    statsRow->addWidget(chip, 1);
  }
  col->addWidget(stats);
  col->addSpacing(12);

  // The five tabs.
  for (int i = 0; i < 5; ++i) {
    const bool isSelected = i == selected;
    // Only the selected tab gets a fill; the others stay transparent with no border.
    auto* box = new RoundedBox(isSelected ? withOpacity(accent, 0.15) : QColor(Qt::transparent),
                               QColor(), 12);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    const QColor iconColor = isSelected ? accent : QColor::fromRgba(kThemeTextMuted);
    row->addWidget(shellIconLabel(kTabs[i].icon, 20, iconColor, box));
    auto* label = shellTextLabel(l10n.t(QString::fromLatin1(kTabs[i].label)), 15, 600,
                            isSelected ? accent.rgba() : kThemeTextLight, box);
    row->addWidget(label, 1);
    // Only the first three tabs carry a count.
    if (kTabs[i].count >= 0) {
      auto* count = shellTextLabel(fmtCount(counts_[kTabs[i].count], l10n.locale()), 12, 700,
                              isSelected ? accent.rgba() : kThemeTextFaint, box);
      count->setObjectName(QStringLiteral("tabCount"));
      row->addWidget(count);
    }
    FocusableTile::Options options;
    options.onTap = [this, i] { go(i); };
    auto* tile = new FocusableTile(box, std::move(options), content);
    // These stable names are what refreshRail uses to find the focused tile again.
    tile->setObjectName(QStringLiteral("railTab%1").arg(i));
    tile->setProperty("selected", isSelected);
    col->addWidget(tile);
  }
  col->addStretch(1);

  // The actions; the guide only while it is switched on, without leaving a gap.
  std::vector<ActionSpec> actions{kSearch};
  if (epg) actions.push_back(kEpg);
  actions.insert(actions.end(), {kMultiView, kHistory, kWatchlist});
  for (const ActionSpec& action : actions) {
    auto* box = new RoundedBox(QColor::fromRgba(kThemeSurfaceHighest),
                               QColor::fromRgba(kThemeOutline), 8);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    row->addWidget(shellIconLabel(action.icon, 18, QColor::fromRgba(kThemeTextMuted), box));
    row->addWidget(shellTextLabel(l10n.t(QString::fromLatin1(action.label)), 13, 600, kThemeTextMuted,
                             box),
                   1);
    FocusableTile::Options options;
    const QString path = QString::fromLatin1(action.path);
    // The actions open their routes with push, while the tabs and the brand use go.
    options.onTap = [this, path] { pushRoute(path); };
    auto* tile = new FocusableTile(box, std::move(options), content);
    tile->setObjectName(QStringLiteral("railAction:") + QString::fromLatin1(action.label));
    col->addWidget(tile);
    col->addSpacing(2);
  }
  return rail;
}

void MainShell::go(int tabIndex) {
  // tabIndex 0 to 4 opens paths 1 to 5; path 0, home, is only reached through goHome.
  router_.go(QString::fromLatin1(kBranchPaths[tabIndex + 1]));
}

void MainShell::goHome() { router_.go(QString::fromLatin1(kBranchPaths[0])); }

void MainShell::pushRoute(const QString& path) { router_.push(path); }

bool MainShell::handleBack() {
  // Home lets the request through to the window; every other tab leads home first.
  if (location_.startsWith(QLatin1String("/home"))) return false;
  goHome();
  return true;
}

void MainShell::keyPressEvent(QKeyEvent* event) {
  // The event is accepted only when handleBack acted; otherwise the base class passes it on.
  if (isBackKey(event->key()) && handleBack()) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool MainShell::eventFilter(QObject* watched, QEvent* event) {
  // A mouse Back press goes to the widget under the pointer, not to the shell, so the filter
  // catches it at application level. It acts only while the shell is visible and the target is the
  // shell or inside it, and returning true consumes the press.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::BackButton && isVisible()) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (target && (target == this || isAncestorOf(target)) && handleBack()) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane
