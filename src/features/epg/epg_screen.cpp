/*
 * Shows the programme guide: a filterable channel list beside the programmes of the chosen channel
 * for one day, or a page pointing to settings when the guide is disabled. EpgScreenState holds all
 * data. The screen gives it the unlock and player callbacks, and rebuilds the channel list on
 * channelsChanged and the rest on viewChanged. Widgets only forward taps and filter text to state
 * methods such as loadEpg, shiftDay, setFilter, playLive and playCatchUp. Each rebuild of the
 * programme pane therefore drops the old rows and builds new ones from the state instead of
 * editing them in place.
 */
#include "features/epg/epg_screen.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/guarded_task.h"
#include "features/navigation/catalog_nav.h"
#include "features/navigation/parental_gate.h"
#include "ui/adaptive_text_field.h"
#include "ui/catalog_chrome.h"
#include "ui/catalog_view/catalog_layout.h"
#include "ui/catalog_view/catalog_view.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/hub_icon_button.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/routing/app_router.h"
#include "ui/state_views.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"

namespace orvane {

namespace {

// Fixed widths in pixels of the left channel column and of the start/end time column in each
// programme row.
constexpr int kChannelColumnWidth = 240;
constexpr int kTimeColumnWidth = 90;
// Height of one row in the channel list.
constexpr double kChannelRowHeight = 48;

// A channel of the guide's list: its name on one line; the selected one tinted in the accent with
// its name in bold.
class ChannelNameDelegate : public CatalogDelegate {
 public:
  // The selected predicate may be empty, in which case paint treats every channel as unselected.
  explicit ChannelNameDelegate(std::function<bool(const MediaItem&)> selected)
      : selected_(std::move(selected)),
        plain_(kitFont(type::bodyMedium)),
        bold_(kitFont(type::bodyBold)) {}

  // Corner radius the catalog view uses for each channel tile.
  CatalogTileShape tileShape() const override {
    CatalogTileShape shape;
    shape.radius = CornerRadii::all(12);
    return shape;
  }

  // The rectangle is inset by half a pixel so the 1 px border is drawn inside the cell. The name
  // gets 14 px of padding on each side and is elided to fit the rest. Selected channels get an
  // accent border and fill; the others get a faint fill and no border.
  void paint(QPainter& painter, const CatalogCell& cell) const override {
    const bool selected = selected_ && selected_(cell.item);
    const QColor text = QColor::fromRgba(kThemeTextLight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(selected ? QPen(withOpacity(cell.accent, 0.55), 1) : Qt::NoPen);
    painter.setBrush(selected ? withOpacity(cell.accent, 0.16) : withOpacity(text, 0.04));
    painter.drawRoundedRect(cell.rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QFont& font = selected ? bold_ : plain_;
    painter.setFont(font);
    painter.setPen(selected ? cell.accent : text);
    const QRectF line = cell.rect.adjusted(14, 0, -14, 0);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(font), cell.item.name, line.width()));
  }

 private:
  std::function<bool(const MediaItem&)> selected_;
  QFont plain_;
  QFont bold_;
};

// A chevron that can point either way: the kit draws the left one, the right one is its mirror.
class DayChevron : public QWidget {
 public:
  // Fixed at 40×40, and the glyph is drawn at 24 px in the middle.
  explicit DayChevron(bool right, QWidget* parent = nullptr) : QWidget(parent), right_(right) {
    setFixedSize(40, 40);
  }

 protected:
  // For the right chevron, the painter is moved to the right edge and flipped horizontally, so the
  // kit's left chevron comes out pointing right in the same rectangle.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (right_) {
      p.translate(width(), 0);
      p.scale(-1, 1);
    }
    paintKitIcon(p, KitIcon::chevronLeft, QRectF(rect()), 24, palette().color(QPalette::WindowText));
  }

 private:
  bool right_;
};

// Left and right walk a programme row and its buttons, which lie inside the row and so are
// never "beside" it for the directional focus; up and down go on as usual.
class RowArrowKeys : public QObject {
 public:
  // The list order is the left-to-right order. The filter sits on each widget, and the stored
  // QPointers turn null when a widget is deleted.
  RowArrowKeys(QList<QWidget*> chain, QObject* parent) : QObject(parent) {
    for (QWidget* w : chain) {
      chain_.append(w);
      w->installEventFilter(this);
    }
  }

 protected:
  // Only Left and Right with no modifier other than the keypad one are handled. Every other event
  // passes through. For a chain of [row, catch-up, play], Right on the row focuses catch-up, while
  // Right on play or Left on the row returns false and leaves the key to normal handling. A
  // deleted target also passes the key on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    const int step = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0) return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < chain_.size(); ++i)
      if (chain_[i] == watched) at = i;
    const qsizetype next = at + step;
    if (at < 0 || next < 0 || next >= chain_.size() || !chain_[next]) return false;
    chain_[next]->setFocus(Qt::TabFocusReason);
    return true;
  }

 private:
  QList<QPointer<QWidget>> chain_;
};

}  // namespace

// Start or end time in local time as 24-hour hours and minutes.
QString EpgScreen::timeText(const DateTime& value, const QLocale& locale) {
  return locale.toString(value.toLocal().toQDateTime().time(), QStringLiteral("HH:mm"));
}

QString EpgScreen::dayText(const DateTime& value, const QLocale& locale) {
  // Abbreviated month and day in the order the language writes dates ("Dec 15", "15 Ara").
  const bool dayFirst =
      locale.dateFormat(QLocale::ShortFormat).trimmed().startsWith(QLatin1Char('d'));
  return locale.toString(value.toLocal().toQDateTime().date(),
                         dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
}

// The unlock and pushPlayer callbacks are filled in before the state is built from the inputs, and
// the state is parented to the screen.
EpgScreen::EpgScreen(Inputs inputs, QWidget* parent) : QWidget(parent), router_(inputs.router) {
  setObjectName(QStringLiteral("EpgScreen"));
  EpgScreenState::Inputs s = std::move(inputs.state);
  ParentalGate* gate = &inputs.gate;
  AppRouter* router = &inputs.router;
  s.unlock = [this, gate](MediaItem channel) {
    return ensureContentUnlocked(this, *gate, std::move(channel));
  };
  s.pushPlayer = [this, router](PlayerArgs args) { return pushPlayer(this, router, std::move(args)); };
  state_ = new EpgScreenState(std::move(s), this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);
  // Both pages live in one stack. rebuild picks one by widget, not by index.
  disabledPage_ = buildDisabledPage();
  guidePage_ = buildGuidePage();
  pages_->addWidget(disabledPage_);
  pages_->addWidget(guidePage_);

  connect(state_, &EpgScreenState::viewChanged, this, &EpgScreen::rebuild);
  connect(state_, &EpgScreenState::channelsChanged, this, &EpgScreen::rebuildChannels);
  // Channels are filled first, so the list already holds its items when rebuild marks the
  // selection and builds the pane.
  rebuildChannels();
  rebuild();
}

EpgScreen::~EpgScreen() = default;

// Pops the route, or goes to /home when there is nothing to pop.
void EpgScreen::goBack() { router_.popOr(QStringLiteral("/home")); }

QWidget* EpgScreen::buildDisabledPage() {
  const L10n t = state_->l10n();
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new CatalogPageHeader(t(QStringLiteral("epg")), std::nullopt, [this] { goBack(); },
                                          {}, QMargins(24, 16, 24, 8)));
  // The settings button checks that the router still exists before pushing.
  QPointer<AppRouter> router(&router_);
  column->addWidget(new EmptyView(t(QStringLiteral("epg_disabled")), KitIcon::grid,
                                  t(QStringLiteral("settings")),
                                  [router] {
                                    if (router) router->push(QStringLiteral("/settings"));
                                  }),
                    1);
  return page;
}

QWidget* EpgScreen::buildGuidePage() {
  const L10n t = state_->l10n();
  auto* page = new QWidget();
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Makes a chevron tile whose tap moves the guide one day back or forward in the state.
  const auto stepTile = [this](bool right) {
    const int days = right ? 1 : -1;
    return new FocusableTile(new DayChevron(right), {.onTap = [this, days] {
                               fireAndForget(state_->shiftDay(days), "guide day step");
                             },
                                                     .borderRadius = CornerRadii::all(20)});
  };
  dayLabel_ = new KitLabel(QString(), kitFont(type::bodyLargeSemibold),
                           palette().color(QPalette::WindowText), Qt::AlignCenter);
  // Keeps the header from shrinking or jumping as the day text changes length.
  dayLabel_->setMinimumWidth(72);
  FocusableTile* previous = stepTile(false);
  previous->setObjectName(QStringLiteral("epgPreviousDay"));
  FocusableTile* next = stepTile(true);
  next->setObjectName(QStringLiteral("epgNextDay"));
  column->addWidget(new CatalogPageHeader(t(QStringLiteral("epg")), std::nullopt, [this] { goBack(); },
                                          {previous, dayLabel_, next}, QMargins(24, 16, 24, 8)));

  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  column->addLayout(body, 1);

  auto* left = new QWidget(page);
  left->setFixedWidth(kChannelColumnWidth);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(12, 4, 12, 12);
  leftColumn->setSpacing(8);
  auto* filterText = new TextController(QString(), left);
  AdaptiveTextField::Options filterOptions;
  filterOptions.decoration.hintText = t(QStringLiteral("search_hint"));
  filterOptions.decoration.dense = true;
  filterOptions.decoration.prefixIcon =
      kitFieldIcon(KitIcon::search, QColor::fromRgba(kThemeTextMuted));
  filterOptions.textInputAction = TextInputAction::Search;
  // Every change of the filter text goes straight to the state, which answers through
  // channelsChanged.
  filterOptions.onChanged = [this](const QString& text) { state_->setFilter(text); };
  auto* filter = new AdaptiveTextField(filterText, filterOptions, left);
  filter->setObjectName(QStringLiteral("epgFilter"));
  leftColumn->addWidget(filter);

  channelStack_ = new QStackedWidget(left);
  // Compares ids with the state's current channel; with no channel selected, nothing is marked.
  const auto selected = [this](const MediaItem& item) {
    return state_->channel() && state_->channel()->id == item.id;
  };
  channelList_ = new CatalogView(CatalogLayout::list(kChannelRowHeight, 4, QMarginsF(4, 4, 4, 4)),
                                 std::make_unique<ChannelNameDelegate>(selected), channelStack_);
  channelList_->setObjectName(QStringLiteral("epgChannels"));
  channelList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tapping a channel loads its programmes, which the state reports through viewChanged.
  channelList_->setActions({.onTap = [this](const MediaItem& item, int) {
    fireAndForget(state_->loadEpg(item), "guide day load");
  }});
  noChannels_ = new EmptyView(t(QStringLiteral("no_channels")), KitIcon::tv);
  // The stack shows either the list or the "no channels" view, as rebuildChannels picks.
  channelStack_->addWidget(channelList_);
  channelStack_->addWidget(noChannels_);
  leftColumn->addWidget(channelStack_, 1);
  body->addWidget(left);

  // A 1 px vertical line in the text colour at 12% opacity between the two columns.
  auto* divider = new QFrame(page);
  divider->setFixedWidth(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, withOpacity(palette().color(QPalette::WindowText), 0.12));
  divider->setPalette(dividerPalette);
  body->addWidget(divider);

  // Index 0 of pane_ is the scrolling list of programme rows. Message views are added beside it
  // and removed again on each rebuild.
  pane_ = new QStackedWidget(page);
  auto* scroll = new QScrollArea(pane_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes no focus, so the keys go to the programme rows inside it.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  programmes_ = new QWidget();
  programmeRows_ = new QVBoxLayout(programmes_);
  programmeRows_->setContentsMargins(16, 16, 16, 16);
  programmeRows_->setSpacing(8);
  scroll->setWidget(programmes_);
  pane_->addWidget(scroll);
  body->addWidget(pane_, 1);
  return page;
}

// A disabled guide shows only the disabled page and skips the rest.
void EpgScreen::rebuild() {
  if (!state_->enabled()) {
    pages_->setCurrentWidget(disabledPage_);
    return;
  }
  pages_->setCurrentWidget(guidePage_);
  dayLabel_->setText(dayText(state_->day(), locale()));
  // The delegate reads the selected channel from the state at paint time, so the list is told
  // after every view change to repaint its marks.
  channelList_->marksChanged();
  rebuildPane();
}

// On the first non-empty list only, the first row is made current and focused, so later filtering
// does not move the focus. An empty list shows the "no channels" view instead.
void EpgScreen::rebuildChannels() {
  const QList<MediaItem>& channels = state_->channels();
  channelList_->setItems(channels);
  channelStack_->setCurrentWidget(channels.isEmpty() ? noChannels_ : channelList_);
  if (firstChannels_ && !channels.isEmpty()) {
    firstChannels_ = false;
    channelList_->setCurrentRow(0);
    // A hidden list cannot take the focus: then it does so once the page shows.
    if (channelList_->isVisible())
      channelList_->setFocus(Qt::OtherFocusReason);
    else
      focusListOnShow_ = true;
  }
}

void EpgScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Placed in the app (or its language changed): dates follow its locale.
  if (event->type() == QEvent::LocaleChange && state_ && dayLabel_) rebuild();
}

void EpgScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!focusListOnShow_) return;
  focusListOnShow_ = false;
  // After the window has picked its own first focus for the new page.
  QPointer<CatalogView> list(channelList_);
  QTimer::singleShot(0, this, [list] {
    if (list && list->isVisible()) list->setFocus(Qt::OtherFocusReason);
  });
}

// First removes the previous message view and every row, stretch included, using deleteLater so a
// handler still running inside an old row can return first. Each message state falls through to
// the end, where its view is added to and shown in the stack. The programmes state fills the rows
// and shows the scroll area instead.
void EpgScreen::rebuildPane() {
  const L10n t = state_->l10n();
  if (paneMessage_) {
    pane_->removeWidget(paneMessage_);
    paneMessage_->deleteLater();
    paneMessage_ = nullptr;
  }
  while (QLayoutItem* item = programmeRows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  switch (state_->pane()) {
    case EpgScreenState::Pane::noChannel:
      paneMessage_ = new EmptyView(t(QStringLiteral("select_category")), KitIcon::tv);
      break;
    case EpgScreenState::Pane::loading:
      paneMessage_ = new LoadingView(t(QStringLiteral("loading")), std::nullopt, LoadingVariant::simple);
      break;
    case EpgScreenState::Pane::failed:
      // A failure with no error text shows the same "no results" message as an empty day.
      paneMessage_ = new EmptyView(state_->loadError().isEmpty() ? t(QStringLiteral("no_results"))
                                                                 : state_->loadError(),
                                   KitIcon::error);
      break;
    case EpgScreenState::Pane::empty:
      paneMessage_ = new EmptyView(t(QStringLiteral("no_results")));
      break;
    case EpgScreenState::Pane::programmes: {
      const DateTime now = state_->now();
      // The programmes pane is shown only with a channel chosen, so the optional is dereferenced
      // directly.
      const MediaItem channel = *state_->channel();
      for (const EpgProgram& p : state_->programs())
        programmeRows_->addWidget(
            makeProgrammeRow(p, offersCatchUp(channel, p, now), p.isNowAt(now)));
      // The stretch keeps a short list of rows at the top of the scroll area.
      programmeRows_->addStretch(1);
      pane_->setCurrentIndex(0);
      return;
    }
  }
  pane_->addWidget(paneMessage_);
  pane_->setCurrentWidget(paneMessage_);
}

// Builds one programme row: start and end times, the title, and up to two lines of description. A
// catch-up button appears only when catchUp is true, and a play button always does. The whole row
// is a tile, and tapping it plays the channel live just like the play button.
QWidget* EpgScreen::makeProgrammeRow(const EpgProgram& programme, bool catchUp, bool onNow) {
  const L10n t = state_->l10n();
  const QColor text = palette().color(QPalette::WindowText);
  const QColor muted = withOpacity(text, 0.64);
  const QColor accent = paletteAccent(palette());

  auto* box = new QFrame();
  box->setObjectName(QStringLiteral("epgProgramme"));
  const QColor fill = onNow ? withOpacity(accent, 0.14) : withOpacity(text, 0.04);
  // The border of the programme on now stays faint: at full accent it would read as a second
  // focus ring beside the row that has the keys.
  const QColor border = onNow ? withOpacity(accent, 0.35) : QColor(Qt::transparent);
  box->setStyleSheet(QStringLiteral("QFrame#epgProgramme { background: %1; border: 1px solid %2; "
                                    "border-radius: 12px; }")
                         .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);

  auto* times = new QWidget(box);
  times->setFixedWidth(kTimeColumnWidth);
  auto* timesColumn = new QVBoxLayout(times);
  timesColumn->setContentsMargins(0, 0, 0, 0);
  timesColumn->setSpacing(2);
  timesColumn->addWidget(
      new KitLabel(timeText(programme.start, locale()), kitFont(type::bodyLargeSemibold), text));
  timesColumn->addWidget(
      new KitLabel(timeText(programme.end, locale()), kitFont(type::labelRegular), muted));
  row->addWidget(times);

  auto* texts = new QWidget(box);
  auto* textColumn = new QVBoxLayout(texts);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(4);
  textColumn->addWidget(new KitLabel(programme.title, kitFont(type::bodyLargeBold), text));
  if (programme.description && !programme.description->trimmed().isEmpty()) {
    // At most two lines, the second cut with an ellipsis when the text goes on.
    auto* description = new KitClampedText(programme.description->trimmed(),
                                           kitFont(type::labelRegular), muted, 2, texts);
    description->setObjectName(QStringLiteral("epgDescription"));
    textColumn->addWidget(description);
  }
  row->addWidget(texts, 1);

  const auto playLive = [this] { fireAndForget(state_->playLive(), "guide live play"); };
  QList<QWidget*> buttons;
  if (catchUp) {
    // The lambda keeps its own copy, because the programme reference may not outlive this call.
    const EpgProgram held = programme;
    auto* replay = new HubIconButton(
        KitIcon::repeat,
        [this, held] { fireAndForget(state_->playCatchUp(held), "guide catch-up play"); },
        t(QStringLiteral("catch_up")));
    replay->setObjectName(QStringLiteral("epgCatchUp"));
    row->addWidget(replay);
    buttons.append(replay->tile());
  }
  auto* play = new HubIconButton(KitIcon::play, playLive);
  play->setObjectName(QStringLiteral("epgPlay"));
  row->addWidget(play);
  buttons.append(play->tile());

  auto* tile = new FocusableTile(box, {.onTap = playLive, .borderRadius = CornerRadii::all(12),
                                       .scaleOnFocus = false});
  tile->setObjectName(QStringLiteral("epgProgrammeRow"));
  // The row tile goes first in the arrow chain, followed by the buttons in their left-to-right
  // order.
  buttons.prepend(tile);
  // The handler is parented to the tile, so it is deleted along with the row.
  new RowArrowKeys(buttons, tile);
  return tile;
}

}  // namespace orvane
