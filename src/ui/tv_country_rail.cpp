/*
 * Builds the browse screen's left rail and the screen around it. entriesOf flattens the rail's
 * parameters into a list of section titles and chips, with the packs of the selected country
 * nested under it. The rail's constructor turns that list into painted chip faces wrapped in
 * focusable tiles inside a scroll area, or shows a pulsing loading panel instead. PosterTvBrowse
 * maps its own parameters onto the rail's with railParams, then lays out the rail, a divider and a
 * pane with the headline, the search button, the grid and the footer. Chip faces copy their entry
 * and nothing here updates them, so a new selection is shown by building the rail again.
 */
#include "ui/tv_country_rail.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "ui/elided_text.h"
#include "ui/focus/focus_traversal_group.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/shell_escaping_focus_policy.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_parts.h"
#include "ui/spin_ring.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// The faint theme text color, shared by unselected chevrons, section titles, the loading subtitle
// and the browse pane's headline and footer.
QColor railMuted() { return QColor::fromRgba(kThemeTextFaint); }

// The face of one rail chip.
class RailChipFace : public QWidget {
 public:
  RailChipFace(const TvCountryRail::Entry& entry, QWidget* parent)
      : QWidget(parent), entry_(entry) {
    setFixedHeight(entry.nested ? 38 : 42);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  // Paints everything from the copied entry: a rounded box, a short accent bar at its left edge
  // when selected, the elided label and, for a top-level expandable chip, a chevron that points up
  // while expanded.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    const bool nested = entry_.nested;
    // Inset by half a pixel so the 1 px antialiased border falls on whole pixels instead of
    // blurring across two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A selected chip mixes the accent into the surface, more strongly when nested (0.22 against
    // 0.16); unselected nested chips use the sunken color instead.
    QColor fill =
        entry_.selected
            ? blendColor(QColor::fromRgba(kThemeSurfaceHighest), accent, nested ? 0.22 : 0.16)
            : (nested ? QColor::fromRgba(kThemeSunken) : QColor::fromRgba(kThemeSurfaceHighest));
    p.setPen(QPen(entry_.selected ? withOpacity(accent, nested ? 0.85 : 0.7)
                                  : QColor::fromRgba(kThemeOutline),
                  1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 12, 12);
    const double barH = nested ? 16 : 22;
    if (entry_.selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent);
      p.drawRoundedRect(QRectF(r.left() + 6, r.center().y() - barH / 2, 3, barH), 1.5, 1.5);
    }
    // Text starts past the bar's 6 px inset and 3 px width plus a gap of 8 or 10: 17 px from the
    // left for a nested chip, 19 for a top-level one. The chevron reserves 28 px on the right.
    const double left = r.left() + 6 + 3 + (nested ? 8 : 10);
    const bool chevron = entry_.expandable && !nested;
    const double right = r.right() - (chevron ? 28 : 8);
    const QFont font = kitFont(nested ? 14 : 15, entry_.selected ? 800 : 600);
    const QFontMetricsF m(font);
    p.setFont(font);
    p.setPen(entry_.selected ? QColor::fromRgba(kThemeTextLight)
                             : QColor::fromRgba(kThemeTextMuted));
    // Adding half of ascent minus descent to the center line centers the glyphs vertically; max(0)
    // keeps a very narrow chip from asking for a negative width.
    p.drawText(QPointF(left, r.center().y() + (m.ascent() - m.descent()) / 2),
               elidedText(m, entry_.label, std::max(0.0, right - left)));
    if (chevron)
      paintKitIcon(p, entry_.expanded ? KitIcon::chevronUp : KitIcon::chevronDown,
                   QRectF(r.right() - 28, r.center().y() - 10, 20, 20), 20,
                   entry_.selected ? accent : railMuted());
  }

 private:
  TvCountryRail::Entry entry_;
};

// The pulsing panel shown while the rail's data is built; it takes no focus.
class RailLoadingPanel : public QWidget {
 public:
  RailLoadingPanel(const QString& title, const QString& subtitle, QWidget* parent)
      : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    // The 18 px right margin matches the 18 px that paintEvent leaves beside its bars.
    column->setContentsMargins(0, 0, 18, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    top->addWidget(new SpinRing(18, 2.2, this));
    top->addWidget(new KitLabel(title, kitFont(type::labelHeavy), paletteAccent(palette()),
                                Qt::AlignLeft | Qt::AlignVCenter, this),
                   1);
    column->addLayout(top);
    if (!subtitle.isEmpty()) {
      column->addSpacing(8);
      auto* sub = new QLabel(subtitle, this);
      sub->setWordWrap(true);
      sub->setFont(kitFont(type::captionMedium));
      QPalette pal = sub->palette();
      pal.setColor(QPalette::WindowText, railMuted());
      sub->setPalette(pal);
      // The subtitle wraps, but its height is capped at about three lines of 1.35 times the font's
      // line height.
      sub->setMaximumHeight(int(QFontMetricsF(sub->font()).height() * 1.35 * 3));
      column->addWidget(sub);
    }
    column->addSpacing(16);
    column->addStretch(1);
    // Runs from 0 to 1 every 1.4 s and repeats forever; each step stores the value in t_ and
    // repaints the bars.
    ctrl_ = new QVariantAnimation(this);
    ctrl_->setStartValue(0.0);
    ctrl_->setEndValue(1.0);
    ctrl_->setDuration(1400);
    ctrl_->setLoopCount(-1);
    connect(ctrl_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      t_ = v.toDouble();
      update();
    });
    runWhileShown(this, ctrl_);
  }

  // A bar's opacity rises from 0.06 to 0.20 as its phase goes round, then drops back. Bar j is
  // 0.11 ahead of the bar before it, so the pulse passes along the stack. At t = 0.5, bar 2 has
  // phase 0.72 and opacity 0.06 + 0.14 × 0.72 ≈ 0.16.
  static double barAlpha(double t, int j) { return 0.06 + 0.14 * std::fmod(t + 0.11 * j, 1.0); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    double y = 0;
    // The bars start 16 px under the lowest child widget, so they follow the title, and the
    // subtitle when there is one.
    for (QObject* child : children())
      if (auto* w = qobject_cast<QWidget*>(child)) y = std::max<double>(y, w->geometry().bottom());
    y += 16;
    const double full = width() - 18;
    // Up to seven bars of 36 px with 8 px gaps, stopping at the first one that would not fit; even
    // bars take the full width, odd ones 78 % of it.
    for (int j = 0; j < 7 && y + 36 <= height(); ++j) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(accent, barAlpha(t_, j)));
      p.drawRoundedRect(QRectF(0, y, j % 2 == 0 ? full : full * 0.78, 36), 12, 12);
      y += 36 + 8;
    }
  }

 private:
  QVariantAnimation* ctrl_ = nullptr;
  double t_ = 0;
};

}  // namespace

QList<TvCountryRail::Entry> TvCountryRail::entriesOf(const Params& p) {
  QList<Entry> out;
  // labelOf, when set, turns a stored value into the words shown; the "All" chips always use
  // allLabel instead.
  const auto shown = [&p](const QString& value) { return p.labelOf ? p.labelOf(value) : value; };
  auto packChip = [&](const std::optional<QString>& pack, const QString& label, bool nested) {
    Entry e;
    e.label = label;
    // Optionals compare equal when both are empty, so the "All" chip, which has no value, is
    // selected when no pack is.
    e.selected = pack == p.selectedPack;
    e.nested = nested;
    e.value = pack;
    out.append(e);
  };
  auto section = [&](const QString& label) {
    Entry e;
    e.kind = Entry::Kind::section;
    e.label = label;
    out.append(e);
  };
  // Packs only: a single flat section, with an optional "All" chip first and nothing nested.
  if (p.packsOnly) {
    section(p.packsLabel);
    if (p.showAllPacks) packChip(std::nullopt, p.allLabel, false);
    for (const QString& pack : p.packs) packChip(pack, shown(pack), false);
    return out;
  }
  QList<std::optional<QString>> countries;
  // An empty optional stands for "all countries" and leads the list when it is asked for.
  if (p.showAllCountries) countries.append(std::nullopt);
  for (const QString& c : p.countries) countries.append(c);
  if (!countries.isEmpty()) {
    section(p.countriesLabel);
    for (const auto& country : countries) {
      Entry e;
      e.label = country ? shown(*country) : p.allLabel;
      e.selected = country == p.selectedCountry;
      e.expanded = e.selected;
      e.expandable = true;
      e.isCountry = true;
      e.value = country;
      out.append(e);
      // Only the selected country is expanded, and its packs follow it at once as nested chips.
      // With showAllCountries set, countries tr and de, de selected and pack p1, the list is:
      // title, All, tr, de, then p1 nested.
      if (!e.selected) continue;
      if (p.showAllPacks) packChip(std::nullopt, p.allLabel, true);
      for (const QString& pack : p.packs) packChip(pack, shown(pack), true);
    }
    return out;
  }
  // No countries: packs alone, with no "All" chip even when showAllPacks is set.
  if (!p.packs.isEmpty()) {
    section(p.packsLabel);
    for (const QString& pack : p.packs) packChip(pack, shown(pack), false);
  }
  return out;
}

TvCountryRail::TvCountryRail(Params params, QWidget* parent) : QWidget(parent) {
  const TvBrowseMetrics& m = params.metrics;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget();
  outer->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), body,
                                           this));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, int(m.sidePadding), 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setSpacing(int(m.gap));
  // An empty tooltip is passed as no tooltip at all rather than as empty text.
  auto* back = new HubIconButton(KitIcon::chevronLeft, params.onBack,
                                 params.backTooltip.isEmpty()
                                     ? std::nullopt
                                     : std::optional<QString>(params.backTooltip),
                                 0, 40, body);
  // back_ keeps the button's focusable tile, not the button itself.
  back_ = back->tile();
  header->addWidget(back, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(4);
  titles->addWidget(new KitLabel(params.title, kitFont(type::headlineHeavyHeading),
                                 QColor::fromRgba(kThemeTextLight),
                                 Qt::AlignLeft | Qt::AlignVCenter, body));
  titles->addWidget(new KitLabel(params.subtitle, kitFont(type::noteHeavy, 1.4),
                                 paletteAccent(palette()), Qt::AlignLeft | Qt::AlignVCenter, body));
  header->addLayout(titles, 1);
  auto* headerBox = new QWidget(body);
  headerBox->setLayout(header);
  header->setContentsMargins(0, 0, 0, 0);
  headerBox->setMinimumHeight(int(m.headerHeight));
  column->addWidget(headerBox);
  column->addSpacing(int(m.gap));

  // While loading, the panel takes the list's place and the constructor returns early, so no chips
  // are built.
  if (params.loading) {
    loadingPanel_ = new RailLoadingPanel(params.loadingTitle, params.loadingSubtitle, body);
    column->addWidget(loadingPanel_, 1);
    return;
  }
  auto* scroll = new QScrollArea(body);
  // The entries take the keys; the area itself would hold them with no mark of focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget();
  list->setAutoFillBackground(false);
  auto* entries = new QVBoxLayout(list);
  entries->setContentsMargins(0, 0, 18, int(m.gap));
  entries->setSpacing(0);
  // Copied out of params, a local of this constructor, so that the tap lambdas hold their own
  // callbacks after it returns.
  const Choice onCountry = params.onCountrySelected;
  const Choice onPack = params.onPackSelected;
  for (const Entry& e : entriesOf(params)) {
    if (e.kind == Entry::Kind::section) {
      // Section titles are set in capitals, so they get the wider tracking argument. Each is
      // indented 4 px and followed by 0.6 of the gap (12 px for a gap of 20).
      auto* label = new KitLabel(e.label.toUpper(), kitFont(type::noteHeavy, 1.8), railMuted(),
                                 Qt::AlignLeft | Qt::AlignVCenter, list);
      label->setContentsMargins(4, 0, 0, 0);
      auto* holder = new QHBoxLayout();
      holder->setContentsMargins(4, 0, 0, 0);
      holder->addWidget(label);
      entries->addLayout(holder);
      entries->addSpacing(int(std::round(0.6 * m.gap)));
      continue;
    }
    FocusableTile::Options options;
    const auto value = e.value;
    const Choice action = e.isCountry ? onCountry : onPack;
    // A tap passes the chip's value, empty for an "All" chip, to the country or pack callback;
    // when that callback is missing the tap does nothing.
    options.onTap = [action, value] {
      if (action) action(value);
    };
    options.borderRadius = CornerRadii::all(12);
    options.scaleOnFocus = false;
    options.focusBorderWidth = 2;
    options.padding = QMargins(2, 2, 2, 2);
    auto* tile = new FocusableTile(new RailChipFace(e, nullptr), std::move(options), list);
    // The prefix keeps a country and a pack with the same value apart; an "All" chip is named with
    // "__all__" in place of a value.
    tile->setObjectName((e.isCountry ? QStringLiteral("country:") : QStringLiteral("pack:")) +
                        e.value.value_or(QStringLiteral("__all__")));
    // The face is painted: the tile carries its words for assistive tools.
    tile->setAccessibleName(e.label);
    chips_.append(tile);
    auto* holder = new QHBoxLayout();
    // Nested chips are indented 16 px, and each chip is followed by 0.55 of the gap (11 px for a
    // gap of 20).
    holder->setContentsMargins(e.nested ? 16 : 0, 0, 0, 0);
    holder->addWidget(tile);
    entries->addLayout(holder);
    entries->addSpacing(int(std::round(0.55 * m.gap)));
  }
  // The stretch keeps the chips at the top when they take less than the area's height.
  entries->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
}

TvCountryRail::Params PosterTvBrowse::railParams(const Params& p, const TvBrowseMetrics& metrics) {
  TvCountryRail::Params r;
  r.metrics = metrics;
  r.title = p.title;
  r.subtitle = p.subtitle;
  r.loading = p.loading;
  r.loadingSubtitle = p.loadingSubtitle;
  r.countriesLabel = p.texts.categories;
  r.packsLabel = p.texts.byPack;
  r.allLabel = p.texts.all;
  r.loadingTitle = p.texts.railLoading;
  r.backTooltip = p.texts.back;
  r.onBack = p.onBack;
  r.labelOf = p.labelOf;
  // Only read in the branch with packs; a packs-only list returns before countries are looked at.
  r.showAllCountries = true;
  // With packs, the categories become the rail's countries and the packs nest under the selected
  // one; the pack callback is wrapped so that a missing one is skipped.
  if (p.hasPacks) {
    r.countries = p.categories;
    r.packs = p.packs;
    r.selectedCountry = p.selectedCategory;
    r.selectedPack = p.selectedPack;
    r.onCountrySelected = p.onCategorySelected;
    const auto onPack = p.onPackSelected;
    r.onPackSelected = [onPack](std::optional<QString> pack) {
      if (onPack) onPack(std::move(pack));
    };
  } else {
    // Without packs, the categories are shown as a flat packs-only list with an "All" chip.
    // Country taps go to a no-op, and a pack tap reports the chosen category.
    r.packs = p.categories;
    r.selectedPack = p.selectedCategory;
    r.onCountrySelected = [](std::optional<QString>) {};
    r.onPackSelected = p.onCategorySelected;
    r.showAllPacks = true;
    r.packsOnly = true;
  }
  return r;
}

QVBoxLayout* tvRailDivider(QWidget* parent, double gap) {
  auto* divider = new QWidget(parent);
  divider->setFixedWidth(1);
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  // The line is the 1 px widget's own background, filled with the outline color at 85 % opacity.
  pal.setColor(QPalette::Window, withOpacity(QColor::fromRgba(kThemeOutline), 0.85));
  divider->setPalette(pal);
  auto* box = new QVBoxLayout();
  // Margins of the gap keep the line off the row's top and bottom; the caller adds the returned
  // layout to its row.
  box->setContentsMargins(0, int(gap), 0, int(gap));
  box->addWidget(divider);
  return box;
}

PosterTvBrowse::PosterTvBrowse(Params params, QWidget* parent) : QWidget(parent) {
  // Metrics are measured on the parent when there is one, otherwise on this widget.
  const TvBrowseMetrics m = TvBrowseMetrics::of(parent ? parent : this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 16);
  row->setSpacing(0);
  rail_ = new TvCountryRail(railParams(params, m), this);
  // The rail keeps a fixed width from the metrics; the pane after the divider takes the rest
  // through its stretch of 1.
  rail_->setFixedWidth(int(m.railWidth));
  row->addWidget(rail_);

  row->addLayout(tvRailDivider(this, m.gap));

  auto* paneBody = new QWidget();
  auto* pane = new QVBoxLayout(paneBody);
  pane->setContentsMargins(int(m.sidePadding), 0, 0, 0);
  pane->setSpacing(0);
  auto* header = new QHBoxLayout();
  header->addWidget(new KitLabel(params.headline, kitFont(type::labelSemibold), railMuted(),
                                 Qt::AlignLeft | Qt::AlignVCenter, paneBody),
                    1);
  header->addWidget(new HubIconButton(KitIcon::search, params.onSearch,
                                      std::optional<QString>(params.texts.search), 0, 40,
                                      paneBody));
  auto* headerBox = new QWidget(paneBody);
  header->setContentsMargins(0, 0, 0, 0);
  headerBox->setLayout(header);
  headerBox->setMinimumHeight(int(m.headerHeight));
  pane->addWidget(headerBox);
  // The grid is optional; when given, it takes the pane's spare height between header and footer.
  if (params.grid) pane->addWidget(params.grid, 1);
  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(0, 0, 0, 0);
  footer->addWidget(new KitLabel(params.footerHint, kitFont(type::captionMedium), railMuted(),
                                 Qt::AlignLeft | Qt::AlignVCenter, paneBody),
                    1);
  footer->addWidget(new KitLabel(params.footerLabel, kitFont(type::noteSemibold, 1.4), railMuted(),
                                 Qt::AlignRight | Qt::AlignVCenter, paneBody));
  auto* footerBox = new QWidget(paneBody);
  footerBox->setLayout(footer);
  footerBox->setFixedHeight(int(m.footerHeight));
  pane->addWidget(footerBox);
  // The pane has its own traversal group, separate from the rail's, with the same policy.
  row->addWidget(new FocusTraversalGroup(std::make_unique<ShellEscapingFocusPolicy>(), paneBody,
                                         this),
                 1);
}

}  // namespace orvane
