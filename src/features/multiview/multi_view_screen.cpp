/*
 * Builds the multiview page: a header with a back button and two grid-size choices, above a body
 * holding four focusable tiles that each wrap a TileFace. MultiViewSlots owns the engines and the
 * per-tile state. Its slotChanged signal drives refreshTile, which hands a slot snapshot to the
 * face, and gridChanged drives the choice highlight and a relayout. Taps flow the other way: a
 * grid choice calls setGrid, and a channel tile runs pickChannel, which filters the catalogue,
 * shows a searchable picker and the parental gate, then asks the slots to start. Tile geometry is
 * recomputed on every resize of the body through the event filter.
 */
#include "features/multiview/multi_view_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "catalog/adult_content.h"
#include "core/utils/background.h"
#include "core/utils/guarded_task.h"
#include "features/navigation/parental_gate.h"
#include "player/playback_controller.h"
#include "state/catalog_controller.h"
#include "state/l10n_provider.h"
#include "state/setting_controllers.h"
#include "state/visible_catalog.h"
#include "ui/busy_spinner.h"
#include "ui/catalog_chrome.h"
#include "ui/choice_picker.h"
#include "ui/elided_text.h"
#include "ui/focus/focusable_tile.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

namespace {

// Colours of this screen, used directly rather than taken from the palette; only the accent comes
// from the palette.
constexpr QColor kPage{0x07, 0x0B, 0x10};
constexpr QColor kCard{0x0D, 0x15, 0x1E};
constexpr QColor kBorder{0x26, 0x37, 0x46};
constexpr QColor kMuted{0x6E, 0x7F, 0x93};
constexpr QColor kSecondary{0xA8, 0xB6, 0xC7};
constexpr QColor kLight{0xF4, 0xF7, 0xFA};
constexpr double kGap = 8;
constexpr double kTileAspect = 1.6;
constexpr double kRadius = 14;

// The video's rectangle fitted inside `area`, centred; the whole area while its size is unknown.
QRect containRect(const QRect& area, const VideoParams& params) {
  // Prefers the display size whenever it is positive, falling back to the coded size.
  const int w = params.displayWidth > 0 ? params.displayWidth : params.width;
  const int h = params.displayHeight > 0 ? params.displayHeight : params.height;
  if (w <= 0 || h <= 0 || area.isEmpty()) return area;
  QSize fitted(w, h);
  // Example: a 1920x1080 video in a 400x300 area scales to 400x225 and is then centred, leaving
  // bars of about 37 pixels above and below it.
  fitted.scale(area.size(), Qt::KeepAspectRatio);
  QRect out(QPoint(), fitted);
  out.moveCenter(area.center());
  return out;
}

// One grid choice ("2" or "4") of the header.
class SegmentFace : public QWidget {
 public:
  // The face ignores the mouse so that the wrapping FocusableTile receives taps; the label doubles
  // as the accessible name.
  explicit SegmentFace(QString label) : label_(std::move(label)) {
    setAccessibleName(label_);
    setFixedSize(52, 36);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = paletteAccent(palette());
    // Inset by half a pixel so the 1-pixel pen lands on whole pixels instead of being clipped at
    // the widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected_ ? accent : kBorder, 1));
    // A selected choice is filled with the accent and draws its label in the page colour; an
    // unselected one is a bordered card with secondary text.
    p.setBrush(selected_ ? accent : kCard);
    p.drawRoundedRect(box, 10, 10);
    p.setFont(kitFont(type::bodyLargeBold));
    p.setPen(selected_ ? kPage : kSecondary);
    p.drawText(rect(), Qt::AlignCenter, label_);
  }

 private:
  QString label_;
  bool selected_ = false;
};

// The channel's name along the tile's bottom edge, over whatever the tile shows.
class NameStrip : public QWidget {
 public:
  NameStrip() { setAttribute(Qt::WA_TransparentForMouseEvents); }
  void setName(const QString& name) {
    name_ = name;
    // An empty name hides the whole strip, so an empty tile shows no shade.
    setVisible(!name.isEmpty());
    update();
  }
  const QString& name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The shade runs from a fully transparent scrim at the top to alpha 200 at the bottom, keeping
    // the text readable over video.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, themeColor(kThemeScrim, 0));
    shade.setColorAt(1, themeColor(kThemeScrim, 200));
    p.fillRect(rect(), shade);
    const QFont font = kitFont(type::bodySemibold);
    p.setFont(font);
    p.setPen(kLight);
    const QRect text = rect().adjusted(14, 0, -14, -8);
    // The name is elided to the width left inside the 14-pixel side insets, so a long name ends in
    // an ellipsis instead of overflowing.
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
               elidedText(QFontMetrics(font), name_, text.width()));
  }

 private:
  QString name_;
};

}  // namespace

namespace multiview {

// What one tile shows, first match wins: the video, the spinner, the empty "+" face, the
// message; the channel's name is drawn over each.
class TileFace : public QWidget {
 public:
  // The spinner and the name strip are created hidden as children; present() decides which of them
  // shows.
  explicit TileFace(QString emptyLabel) : emptyLabel_(std::move(emptyLabel)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_ = new BusySpinner(30, paletteAccent(palette()), 2.6, this);
    spinner_->hide();
    name_ = new NameStrip();
    name_->setParent(this);
    name_->hide();
  }

  // Rebinds the face to a new slot snapshot. The previous videoParams connection is dropped first,
  // so size changes from an old engine no longer relayout this face.
  void present(const MultiViewSlots::Slot& slot) {
    slot_ = slot;
    if (engineParams_) disconnect(engineParams_);
    QWidget* view = slot.controller ? slot.controller->view() : nullptr;
    // The old view is detached only while it is still parented here and differs from the new one,
    // so it is not deleted along with this face.
    if (view_ && view_ != view && view_->parentWidget() == this) {
      view_->hide();
      view_->setParent(nullptr);
    }
    view_ = view;
    if (view_) {
      view_->setParent(this);
      view_->setFocusPolicy(Qt::NoFocus);
      // The video view takes neither focus nor mouse events, so keyboard focus and taps stay with
      // the FocusableTile.
      view_->setAttribute(Qt::WA_TransparentForMouseEvents);
      view_->show();
      // Each size change reported by the new engine refits the view to the video's aspect.
      engineParams_ =
          connect(slot.player, &MediaEngine::videoParamsChanged, this, [this] { placeChildren(); });
    }
    spinner_->setColor(paletteAccent(palette()));
    // The spinner shows only while the slot is loading and no video view exists yet.
    spinner_->setVisible(!view_ && slot.loading);
    name_->setName(slot.item ? slot.item->name : QString());
    placeChildren();
    update();
  }

  bool showsVideo() const { return view_ != nullptr; }
  QString name() const { return name_->name(); }

 protected:
  void resizeEvent(QResizeEvent*) override { placeChildren(); }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Black sits behind video so the letterbox bars match it; otherwise the tile uses the card
    // colour.
    p.fillPath(shape, view_ ? QColor(Qt::black) : kCard);
    // The video or the spinner fills the middle, so nothing more is drawn.
    if (view_ || slot_.loading) return;
    // No message means an empty tile: a plus icon just above the centre line, with the label below
    // it.
    if (!slot_.message) {
      // The icon is 22% of the height, capped at 44; a 150-pixel-high tile gets 33.
      const double icon = std::min(44.0, height() * 0.22);
      const QRectF iconBox(width() / 2.0 - icon / 2, height() / 2.0 - icon, icon, icon);
      paintKitIcon(p, KitIcon::plus, iconBox, icon, kSecondary);
      p.setFont(kitFont(type::bodyLargeSemibold));
      p.setPen(kMuted);
      p.drawText(QRectF(0, height() / 2.0 + 8, width(), 28), Qt::AlignHCenter | Qt::AlignTop,
                 emptyLabel_);
      return;
    }
    p.setFont(kitFont(type::bodyMedium));
    p.setPen(kSecondary);
    // The larger bottom inset leaves room for the name strip under wrapped message text.
    const QRect text = rect().adjusted(20, 16, -20, -44);
    p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, *slot_.message);
  }

 private:
  void placeChildren() {
    if (view_) {
      // Without a player the params are default-constructed, and containRect fills the whole tile
      // whenever their sizes are not positive.
      const VideoParams params = slot_.player ? slot_.player->videoParams() : VideoParams{};
      view_->setGeometry(containRect(rect(), params));
    }
    // Falls back to 30x30, matching the 30 passed at construction, when the spinner reports no
    // valid size hint.
    const QSize s = spinner_->sizeHint().isValid() ? spinner_->sizeHint() : QSize(30, 30);
    spinner_->setGeometry(
        QRect(QPoint(), s).translated(rect().center() - QPoint(s.width() / 2, s.height() / 2)));
    name_->setGeometry(0, height() - 48, width(), 48);
    // The strip is raised last so it stays above a video view that present() may have just
    // reparented in.
    name_->raise();
  }

  QString emptyLabel_;
  MultiViewSlots::Slot slot_;
  QPointer<QWidget> view_;
  QMetaObject::Connection engineParams_;
  BusySpinner* spinner_ = nullptr;
  NameStrip* name_ = nullptr;
};

}  // namespace multiview

MultiViewScreen::MultiViewScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
  setObjectName(QStringLiteral("multiViewScreen"));
  // The slots object is created before any tile, because the tap lambdas and the initial refresh
  // use it.
  slots_ = std::make_unique<MultiViewSlots>(in_.engines);

  // The header's grid choice, then the tiles.
  auto* choices = new QWidget();
  auto* choiceRow = new QHBoxLayout(choices);
  choiceRow->setContentsMargins(0, 0, 0, 0);
  choiceRow->setSpacing(6);
  // One SegmentFace per grid size. A tap runs setGrid detached, so the tap returns at once and
  // gridChanged updates the screen later.
  for (const int count : {2, 4}) {
    auto* face = new SegmentFace(in_.l10n.state().digits(QString::number(count)));
    FocusableTile::Options options;
    options.onTap = [this, count] { runDetached(slots_->setGrid(count)); };
    options.borderRadius = CornerRadii::all(10);
    auto* tile = new FocusableTile(face, options);
    tile->setObjectName(QStringLiteral("multiViewGrid%1").arg(count));
    choiceRow->addWidget(tile);
    gridChoices_.append(tile);
  }
  // The back callback holds a QPointer, so a tap that arrives after the screen is gone does
  // nothing.
  QPointer<MultiViewScreen> self(this);
  auto* header = new CatalogPageHeader(
      t("multi_view"), std::nullopt,
      [self] {
        if (self && self->in_.leave) self->in_.leave();
      },
      {choices}, {20, 12, 20, 8}, t("back"));

  body_ = new QWidget();
  body_->installEventFilter(this);
  // All four tiles are created up front and parented to body_; layoutTiles only positions, shows
  // or hides them.
  for (int i = 0; i < MultiViewSlots::kSlotCount; ++i) {
    auto* face = new multiview::TileFace(t("live"));
    FocusableTile::Options options;
    options.onTap = [this, i] { runDetached(pickChannel(i)); };
    // Only the first tile asks for initial focus.
    options.autofocus = i == 0;
    auto* tile = new FocusableTile(face, options, body_);
    tile->setObjectName(QStringLiteral("multiViewTile%1").arg(i));
    tiles_.append(tile);
    faces_.append(face);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header);
  column->addWidget(body_, 1);

  connect(slots_.get(), &MultiViewSlots::slotChanged, this, &MultiViewScreen::refreshTile);
  // The tiles keep their pictures; the viewer hears why there is no sound once.
  connect(slots_.get(), &MultiViewSlots::soundUnavailable, this,
          [this] { TransientNotice::showIn(this, t("player_err_audio")); });
  connect(slots_.get(), &MultiViewSlots::gridChanged, this, [this] {
    refreshGridChoices();
    layoutTiles();
  });
  // Paints every face and the selected grid choice once, since the slots emit nothing until
  // something changes.
  for (int i = 0; i < MultiViewSlots::kSlotCount; ++i) refreshTile(i);
  refreshGridChoices();

  // Any full-screen or mini playback ends before a tile can start.
  QTimer::singleShot(0, this, [this] { runDetached(in_.playback.stop()); });
}

MultiViewScreen::~MultiViewScreen() {
  // Every engine goes without waiting; the views go with their outputs.
  slots_.reset();
}

QString MultiViewScreen::t(const char* key) const {
  return in_.l10n.state().t(QString::fromLatin1(key));
}

// Returns an empty list until the catalogue has loaded.
QList<MediaItem> MultiViewScreen::pickableChannels() const {
  const CatalogSnapshot* catalog = in_.catalog.state().valueOrNull();
  if (!catalog) return {};
  // The memo's channels: no address is hashed here.
  QList<MediaItem> channels = in_.filters.visible.items(ContentType::live);
  if (in_.filters.hideAdult.state()) {
    // Channels in adult categories count too, whatever their own names say.
    const QSet<QString> adultIds = adultCategoryIdsFor(*catalog, ContentType::live);
    channels.removeIf([&adultIds](const MediaItem& m) { return isAdultContent(m, adultIds); });
  }
  return channels;
}

QCoro::Task<void> MultiViewScreen::pickChannel(int index) {
  // Rejects indices outside the current grid, for example tile 3 while the grid shows 2.
  if (index < 0 || index >= slots_->gridCount()) co_return;
  const QList<MediaItem> channels = pickableChannels();
  // With no channels to offer, no picker opens.
  if (channels.isEmpty()) co_return;
  std::function<QString(const MediaItem&)> labelOf = [](const MediaItem& m) { return m.name; };
  QCoro::Task<std::optional<MediaItem>> picking =
      showSearchablePicker<MediaItem>(this, channels, labelOf, t("channel_list"));
  const std::optional<MediaItem> chosen = co_await guarded(this, std::move(picking));
  // A dismissed picker ends the pick and leaves the tile unchanged.
  if (!chosen) co_return;
  // A PIN given here opens this channel only.
  SessionUnlockReset resetUnlock(in_.filters.parentalUnlocked);
  QCoro::Task<bool> gating = ensureContentUnlocked(this, in_.gate, *chosen);
  const bool open = co_await guarded(this, std::move(gating));
  if (!open) co_return;
  // The slots empty the tile first and raise its generation, so a newer pick on the same tile
  // outdates this one.
  QCoro::Task<void> starting = slots_->start(index, *chosen);
  co_await std::move(starting);
}

// Reads the slot's message straight from the slots object; it is empty when the slot has none.
QString MultiViewScreen::tileMessage(int index) const {
  const MultiViewSlots::Slot s = slots_->slot(index);
  return s.message.value_or(QString());
}

QString MultiViewScreen::tileName(int index) const {
  // An out-of-range index gives an empty name.
  return index >= 0 && index < faces_.size() ? faces_[index]->name() : QString();
}

bool MultiViewScreen::tileShowsVideo(int index) const {
  return index >= 0 && index < faces_.size() && faces_[index]->showsVideo();
}

void MultiViewScreen::refreshTile(int index) {
  if (index < 0 || index >= faces_.size()) return;
  faces_[index]->present(slots_->slot(index));
  // The focus zoom draws the tile through an effect, which the OpenGL picture does not pass
  // through: a tile showing video keeps its ring but does not zoom.
  FocusableTile* tile = tiles_[index];
  const bool zoom = !faces_[index]->showsVideo();
  // The options are rewritten only when the zoom setting flips. Autofocus is cleared so that
  // reapplying tile 0's options does not request initial focus again.
  if (tile->options().scaleOnFocus != zoom) {
    FocusableTile::Options options = tile->options();
    options.scaleOnFocus = zoom;
    options.autofocus = false;
    tile->setOptions(std::move(options));
    // The zoomed ring reached past the tile: clear what it left around it.
    body_->update(tile->geometry().adjusted(-24, -24, 24, 24));
  }
}

// Choice 0 is the 2-tile grid and choice 1 the 4-tile grid, matching the construction order {2,
// 4}.
void MultiViewScreen::refreshGridChoices() {
  const int count = slots_->gridCount();
  for (int i = 0; i < gridChoices_.size(); ++i) {
    // The static_cast relies on each grid choice's child being the SegmentFace it was built with.
    auto* face = static_cast<SegmentFace*>(gridChoices_[i]->child());
    face->setSelected((i == 0 ? 2 : 4) == count);
  }
}

void MultiViewScreen::layoutTiles() {
  const int count = slots_->gridCount();
  // There are two columns, so 2 tiles give one row and 4 give two.
  const int rows = count / 2;
  const QRectF area = QRectF(body_->rect()).adjusted(kGap, kGap, -kGap, -kGap);
  // Two columns of tiles 1.6 times as wide as high, as large as the area allows.
  double w = (area.width() - kGap) / 2;
  double h = w / kTileAspect;
  // Example: a 1000x600 body gives a 984x584 area, so w = 488 and h = 305. With two rows, maxH =
  // (584 - 8) / 2 = 288, so h becomes 288 and w becomes 460.8, and the 929.6-pixel grid is centred
  // with its left edge at x = 35.2.
  const double maxH = (area.height() - kGap * (rows - 1)) / rows;
  if (h > maxH) {
    // Clamped at zero, so a body smaller than its gaps gives empty tiles instead of negative
    // sizes.
    h = std::max(0.0, maxH);
    w = h * kTileAspect;
  }
  const double gridW = 2 * w + kGap;
  const double gridH = rows * h + (rows - 1) * kGap;
  const QPointF origin(area.left() + (area.width() - gridW) / 2,
                       area.top() + (area.height() - gridH) / 2);
  for (int i = 0; i < tiles_.size(); ++i) {
    FocusableTile* tile = tiles_[i];
    // Tiles past the grid count are hidden, not destroyed, so growing the grid again reuses them.
    if (i >= count) {
      tile->hide();
      continue;
    }
    // Placement is row-major: index 1 is top right and index 2 is bottom left.
    const QPointF at = origin + QPointF((i % 2) * (w + kGap), (i / 2) * (h + kGap));
    tile->setGeometry(QRectF(at, QSizeF(w, h)).toRect());
    tile->show();
  }
}

// Only resizes of the body matter, and every event is passed on, so the filter consumes nothing.
bool MultiViewScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) layoutTiles();
  return QWidget::eventFilter(watched, event);
}

// Fills the whole screen with the page colour behind the header and the body.
void MultiViewScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kPage); }

}  // namespace orvane
