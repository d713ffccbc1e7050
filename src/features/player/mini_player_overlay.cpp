#include "features/player/mini_player_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <functional>

#include "core/utils/background.h"
#include "core/utils/clock.h"
#include "features/player/picture_dim_layer.h"
#include "features/player/player_icons.h"
#include "player/playback_controller.h"
#include "ui/elided_text.h"
#include "ui/focus/focus_marks.h"
#include "ui/focus/focus_node.h"
#include "ui/focus/focus_tree.h"
#include "ui/focus/focusable_tile.h"
#include "ui/focus/remote_keys.h"
#include "ui/focus/scroll_into_view.h"
#include "ui/focus/yielding_cover.h"
#include "ui/kit_icons.h"
#include "ui/kit_parts.h"
#include "ui/modal_overlay.h"
#include "ui/routing/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/transient_notice.h"

namespace orvane {

using namespace std::chrono_literals;

namespace {

constexpr QColor kCardFill{0x0D, 0x15, 0x1E};
constexpr QColor kMiniBorder{0x26, 0x37, 0x46};
constexpr QColor kMiniLight{0xF4, 0xF7, 0xFA};
constexpr QColor kMiniSecondary{0xA8, 0xB6, 0xC7};
constexpr int kCloseSize = 28;
constexpr int kButtonSize = 32;
// A button's ring goes round its face, so the face never lies across it; its dark outer pixel
// keeps it in sight over a light picture.
constexpr int kRingWidth = 3;
constexpr int kCloseTile = kCloseSize + 2 * kRingWidth;
constexpr int kButtonTile = kButtonSize + 2 * kRingWidth;
constexpr int kExpandTries = 24;
constexpr auto kFrame = 16ms;
constexpr auto kExpandPause = 40ms;

QString pathOf(const QString& location) { return location.section(QLatin1Char('?'), 0, 0); }

// A button face: the icon centred, on a round dark disc when `disc`.
class IconFace : public QWidget {
 public:
  IconFace(PlayerIcon icon, int size, double iconSize, bool disc)
      : icon_(icon), iconSize_(iconSize), disc_(disc) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The kit's close cross instead of a player icon.
  IconFace(KitIcon icon, int size, double iconSize, bool disc)
      : kitIcon_(icon), iconSize_(iconSize), disc_(disc) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setIcon(PlayerIcon icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
  }
  PlayerIcon icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (disc_) {
      p.setPen(Qt::NoPen);
      p.setBrush(themeColor(kThemeScrim, 160));
      p.drawEllipse(QRectF(rect()));
    }
    if (kitIcon_) {
      paintKitIcon(p, *kitIcon_, QRectF(rect()), iconSize_, kMiniLight);
    } else {
      paintPlayerIcon(p, icon_, QRectF(rect()), iconSize_, kMiniLight);
    }
  }

 private:
  PlayerIcon icon_ = PlayerIcon::play;
  std::optional<KitIcon> kitIcon_;
  double iconSize_;
  bool disc_;
};

}  // namespace

namespace mini_player {

// The video area: the session's view fitted inside on black, or a play-circle placeholder
// without one. A tap expands; a pan past the threshold drags the card.
class VideoArea : public QWidget {
 public:
  std::function<void(QPointF)> onDrag;
  std::function<void()> onDragEnd;
  std::function<void()> onTap;

  VideoArea() {
    setObjectName(QStringLiteral("miniVideoArea"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    dim_ = new PictureDimLayer(this);
  }

  // The session's brightness, as the full-screen player left it.
  void setBrightness(double brightness) {
    dim_->setLevel(brightness);
    dim_->raise();
  }

  void setSource(VideoController* controller, MediaEngine* engine) {
    QWidget* view = controller ? controller->view() : nullptr;
    if (view_ && view_ != view) handBack();
    if (engine_ != engine) {
      disconnect(params_);
      engine_ = engine;
      if (engine_)
        params_ = connect(engine_, &MediaEngine::videoParamsChanged, this, [this] { placeView(); });
    }
    view_ = view;
    if (view_) {
      if (view_->parentWidget() != this) view_->setParent(this);
      view_->setFocusPolicy(Qt::NoFocus);
      view_->setAttribute(Qt::WA_TransparentForMouseEvents);
      view_->show();
    }
    dim_->raise();
    placeView();
    update();
  }

  // The view belongs to the session: give it back before the card goes.
  void handBack() {
    if (view_ && view_->parentWidget() == this) {
      view_->hide();
      view_->setParent(nullptr);
    }
    view_ = nullptr;
  }

  bool showsVideo() const { return view_ != nullptr; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    dim_->setGeometry(rect());
    placeView();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (view_) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min(48.0, height() * 0.5);
    const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    p.setPen(QPen(kMiniSecondary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    paintPlayerIcon(p, PlayerIcon::play, circle, d * 0.5, kMiniSecondary);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pan_.start();
    last_ = event->globalPosition();
    travel_ = 0;
    pressed_ = true;
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    const QPointF at = event->globalPosition();
    const QPointF delta = at - last_;
    last_ = at;
    travel_ += delta.manhattanLength();
    if (const std::optional<QPointF> move = pan_.update(delta); move && onDrag) onDrag(*move);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (pan_.end()) {
      if (onDragEnd) onDragEnd();
    } else if (travel_ <= kTapSlop && onTap) {
      // A pointer that moved more than a hair was panning, even short of a drag.
      onTap();
    }
  }

 private:
  void placeView() {
    if (!view_) return;
    const VideoParams params = engine_ ? engine_->videoParams() : VideoParams{};
    const int w = params.displayWidth > 0 ? params.displayWidth : params.width;
    const int h = params.displayHeight > 0 ? params.displayHeight : params.height;
    QRect box = rect();
    if (w > 0 && h > 0 && !box.isEmpty()) {
      QSize fitted(w, h);
      fitted.scale(box.size(), Qt::KeepAspectRatio);
      QRect inner(QPoint(), fitted);
      inner.moveCenter(box.center());
      box = inner;
    }
    view_->setGeometry(box);
  }

  QPointer<QWidget> view_;
  PictureDimLayer* dim_ = nullptr;
  QPointer<MediaEngine> engine_;
  QMetaObject::Connection params_;
  static constexpr double kTapSlop = 2;
  PanTracker pan_;
  QPointF last_;
  double travel_ = 0;
  bool pressed_ = false;
};

// The title in the title bar; a click expands.
class TitleText : public QWidget {
 public:
  std::function<void()> onTap;

  TitleText() {
    setObjectName(QStringLiteral("miniTitle"));
    setCursor(Qt::PointingHandCursor);
  }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFont font = kitFont(type::labelSemibold);
    p.setFont(font);
    p.setPen(kMiniLight);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
               elidedText(QFontMetrics(font), text_, width()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
      onTap();
  }

 private:
  QString text_;
};

// The card: video area with the close button over it, then the title bar with the title,
// play/pause and expand. Back, Escape or the browser-back key while one of its buttons has the
// focus closes it; other keys pass on.
class MiniCard : public QWidget, public focus::YieldingCover {
 public:
  struct Actions {
    std::function<void(QPointF)> onDrag;
    std::function<void()> onDragEnd;
    std::function<void()> onExpand;
    std::function<void()> onTogglePlay;
    std::function<void()> onClose;
    std::function<void(const QWidget*, QRectF)> onGiveWay;
  };

  MiniCard(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("mini-player-card"));
    setFocusPolicy(Qt::NoFocus);
    closeFocus_ = new FocusNode(QLatin1String(kFocusMarkMiniClose), this);
    pauseFocus_ = new FocusNode(QLatin1String(kFocusMarkMiniPause), this);
    expandFocus_ = new FocusNode(QLatin1String(kFocusMarkMiniExpand), this);

    video_ = new VideoArea();
    video_->setParent(this);
    video_->onDrag = actions_.onDrag;
    video_->onDragEnd = actions_.onDragEnd;
    video_->onTap = actions_.onExpand;
    title_ = new TitleText();
    title_->setParent(this);
    title_->onTap = actions_.onExpand;

    close_ = button(new IconFace(KitIcon::close, kCloseSize, 16, true), closeFocus_,
                    actions_.onClose, QStringLiteral("miniClose"));
    pauseFace_ = new IconFace(PlayerIcon::pause, kButtonSize, 20, false);
    pause_ = button(pauseFace_, pauseFocus_, actions_.onTogglePlay, QStringLiteral("miniPause"));
    expand_ = button(new IconFace(PlayerIcon::fullscreen, kButtonSize, 20, false), expandFocus_,
                     actions_.onExpand, QStringLiteral("miniExpand"));
  }

  void present(double videoHeight, const QString& title, bool playing, VideoController* controller,
               MediaEngine* engine) {
    videoHeight_ = videoHeight;
    title_->setText(title);
    pauseFace_->setIcon(playing ? PlayerIcon::pause : PlayerIcon::play);
    video_->setSource(controller, engine);
    layoutParts();
  }

  // Where the card sits unless it gives way, and where it may go, in its window's coordinates.
  void setPlaces(const QRectF& home, QList<QRectF> aside) {
    home_ = home;
    aside_ = std::move(aside);
  }
  QRectF homeRect() const override { return home_; }
  QList<QRectF> placesAside() const override { return aside_; }
  void giveWay(const QWidget* node, const QRectF& place) override {
    if (actions_.onGiveWay) actions_.onGiveWay(node, place);
  }

  // Folded, only the title bar shows, the close button in it; the picture returns on unfolding.
  void setFolded(bool folded) {
    if (folded == folded_) return;
    folded_ = folded;
    layoutParts();
  }

  void handBackView() { video_->handBack(); }
  void setBrightness(double brightness) { video_->setBrightness(brightness); }
  bool showsVideo() const { return video_->showsVideo(); }

 protected:
  void resizeEvent(QResizeEvent*) override { layoutParts(); }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, kCardFill);
    p.setPen(QPen(kMiniBorder, 1));
    p.drawPath(shape);
  }

  // A key closes the card only from its close button, which shows its ring then; from the
  // other buttons Back first moves the ring there.
  void keyPressEvent(QKeyEvent* event) override {
    QWidget* focused = QApplication::focusWidget();
    if (isBackKey(event->key()) && !event->isAutoRepeat() && isMiniPlayerFocus(focused)) {
      event->accept();
      if (focused != close_) {
        close_->setFocus(Qt::OtherFocusReason);
      } else if (close_->isFocusHighlighted() && actions_.onClose) {
        actions_.onClose();
      }
      return;
    }
    event->ignore();
  }

 private:
  FocusableTile* button(IconFace* face, FocusNode* node, std::function<void()> onTap,
                        const QString& name) {
    FocusableTile::Options options;
    options.onTap = std::move(onTap);
    options.focusNode = node;
    options.autofocus = false;
    options.scaleOnFocus = false;
    options.borderRadius = CornerRadii::all(face->width() / 2.0 + kRingWidth);
    options.focusBorderWidth = kRingWidth;
    options.ringHalo = QColor(0, 0, 0, 200);
    auto* tile = new FocusableTile(face, options, this);
    tile->setObjectName(name);
    return tile;
  }

  void layoutParts() {
    const int w = width();
    const int h = folded_ ? 0 : qRound(videoHeight_);
    video_->setVisible(!folded_);
    video_->setGeometry(0, 0, w, h);
    const int bar = qRound(mini_player::kTitleBarHeight);
    if (folded_) {
      close_->setGeometry(w - 4 - kCloseTile, (bar - kCloseTile) / 2, kCloseTile, kCloseTile);
    } else {
      close_->setGeometry(w - 2 - kCloseTile, 2, kCloseTile, kCloseTile);
    }
    close_->raise();
    const int barTop = h + (bar - kButtonTile) / 2;
    const int barEnd = folded_ ? close_->x() : w - 4;
    expand_->setGeometry(barEnd - kButtonTile, barTop, kButtonTile, kButtonTile);
    pause_->setGeometry(expand_->x() - kButtonTile, barTop, kButtonTile, kButtonTile);
    title_->setGeometry(12, h, std::max(0, pause_->x() - 16), qRound(mini_player::kTitleBarHeight));
  }

  Actions actions_;
  FocusNode* closeFocus_ = nullptr;
  FocusNode* pauseFocus_ = nullptr;
  FocusNode* expandFocus_ = nullptr;
  VideoArea* video_ = nullptr;
  TitleText* title_ = nullptr;
  FocusableTile* close_ = nullptr;
  FocusableTile* pause_ = nullptr;
  FocusableTile* expand_ = nullptr;
  IconFace* pauseFace_ = nullptr;
  double videoHeight_ = 0;
  bool folded_ = false;
  QRectF home_;
  QList<QRectF> aside_;
};

}  // namespace mini_player

MiniPlayerOverlay::MiniPlayerOverlay(QWidget* child, Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(inputs), child_(child) {
  setObjectName(QStringLiteral("miniPlayerOverlay"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  connect(&in_.playback, &PlaybackController::snapshotChanged, this, &MiniPlayerOverlay::sync);
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(focus::kScrollDurationMs + 60);
  connect(settle_, &QTimer::timeout, this, &MiniPlayerOverlay::settleOnFocus);
  // After the focus arrival's own scroll, which tells the card where the control will lie.
  connect(qApp, &QApplication::focusChanged, this,
          [this] { QTimer::singleShot(0, this, [this] { followFocus(); }); });
  connect(&in_.playback, &PlaybackController::appBrightnessChanged, this, [this] {
    if (card_) card_->setBrightness(in_.playback.appBrightness().value_or(1.0));
  });
}

MiniPlayerOverlay::~MiniPlayerOverlay() {
  if (card_) {
    card_->handBackView();
    delete card_.data();
  }
}

QWidget* MiniPlayerOverlay::card() const { return card_; }

void MiniPlayerOverlay::sync() {
  const PlaybackSnapshot& s = in_.playback.state();
  if (s.mode != PlaybackMode::mini) {
    closeCard();
    return;
  }
  QWidget* host = window();
  if (card_ && card_->parentWidget() != host) closeCard();
  if (!card_) {
    QPointer<MiniPlayerOverlay> self(this);
    mini_player::MiniCard::Actions actions{
        .onDrag =
            [self](QPointF delta) {
              if (self) self->onDrag(delta);
            },
        .onDragEnd =
            [self] {
              if (self) self->onDragEnd();
            },
        .onExpand =
            [self] {
              if (self) runDetached(self->expandToPlayer());
            },
        .onTogglePlay =
            [self] {
              if (self) runDetached(self->in_.playback.togglePlay());
            },
        .onClose =
            [self] {
              if (self) runDetached(self->in_.playback.stop());
            },
        .onGiveWay =
            [self](const QWidget* node, QRectF place) {
              if (self) self->giveWay(node, place);
            },
    };
    card_ = new mini_player::MiniCard(std::move(actions), host);
    // What it covers is out of the viewer's sight: a control taking the keys is scrolled clear
    // of it, or it gives way.
    focus::setFocusCover(card_);
    watchHost(host);
    QTimer::singleShot(0, this, [this] { followFocus(); });
  }
  placement_ = mini_player::placeCard(QSizeF(size()), {}, dragOffset_, s.miniOffset);
  card_->present(placement_.videoHeight, s.title, s.playing, in_.playback.videoController(),
                 in_.playback.player());
  card_->setBrightness(in_.playback.appBrightness().value_or(1.0));
  placeCard();
  card_->show();
  stackCard();
}

// Above the pages and their notices, beneath every open dialog and sheet, whose dimming then
// covers the card as it covers the page.
void MiniPlayerOverlay::stackCard() {
  if (!card_) return;
  const QObjectList siblings = card_->parentWidget()->children();
  for (QObject* sibling : siblings) {
    auto* layer = qobject_cast<ModalOverlay*>(sibling);
    if (layer && layer->isVisible()) {
      card_->stackUnder(layer);
      return;
    }
  }
  card_->raise();
}

void MiniPlayerOverlay::closeCard() {
  if (!card_) return;
  card_->handBackView();
  card_->hide();
  // Later: the close may come from inside one of the card's own buttons.
  card_->deleteLater();
  card_ = nullptr;
}

// At its home place, or where it leaves the focused control and the notices clear.
void MiniPlayerOverlay::placeCard() {
  if (!card_) return;
  QWidget* host = card_->parentWidget();
  const QPoint origin = host && host != this ? mapTo(host, QPoint(0, 0)) : QPoint(0, 0);
  const QRectF home = placement_.rect().translated(origin);
  QList<QRectF> aside;
  for (const QPointF& at : mini_player::cardPlaces(home, QSizeF(host->size())))
    if (at != home.topLeft()) aside.append(QRectF(at, home.size()));
  // Folded last: only where the whole card hides the focus wherever it goes.
  const QRectF folded = mini_player::foldedCard(home);
  for (const QPointF& at : mini_player::cardPlaces(folded, QSizeF(host->size())))
    aside.append(QRectF(at, folded.size()));
  card_->setPlaces(home, std::move(aside));
  QList<QRectF> notices;
  for (TransientNotice* notice :
       host->findChildren<TransientNotice*>(QString(), Qt::FindDirectChildrenOnly))
    if (notice->isVisible()) notices.append(focus::windowRect(notice));
  const QRectF spot = mini_player::spotClearOf(home, QSizeF(host->size()), clearOf_, notices);
  card_->setFolded(spot.height() < home.height());
  shownAt_ = spot.topLeft() - QPointF(origin);
  card_->setGeometry(
      QRect(spot.topLeft().toPoint(), QSize(qRound(spot.width()), qRound(spot.height()))));
}

void MiniPlayerOverlay::giveWay(const QWidget* node, const QRectF& place) {
  clearFor_ = const_cast<QWidget*>(node);
  clearOf_ = place;
  placeCard();
  // Once the scrolls have ended, where the control really is: a view that scrolls by items, or
  // a page still laying out, can put it elsewhere than the focus arrival foresaw.
  settleLooks_ = 0;
  settle_->start();
}

void MiniPlayerOverlay::settleOnFocus() {
  if (!card_ || !clearFor_ || clearFor_ != QApplication::focusWidget()) return;
  const QRectF now = focus::focusRect(clearFor_);
  if (clearOf_ != now) {
    clearOf_ = now;
    placeCard();
    settleLooks_ = 0;
  }
  // A few more looks: on a busy machine a page's late layout can land after the first.
  if (++settleLooks_ < kSettleLooks) settle_->start();
}

// A control that took the keys without a scroll (one that never scrolls into view) is left
// clear as it lies; the card keeps its place while the keys are on it or in a dialog over it.
void MiniPlayerOverlay::followFocus() {
  QWidget* focused = QApplication::focusWidget();
  if (!card_ || !focused || focused->window() != card_->window() || focused == clearFor_) return;
  if (focus::yieldingCovers(card_->window(), focused).isEmpty()) return;
  giveWay(focused, focus::focusRect(focused));
}

void MiniPlayerOverlay::onDrag(QPointF delta) {
  // From where it shows; the viewer's place is its home from now on.
  dragOffset_ = shownAt_ + delta;
  clearOf_.reset();
  clearFor_ = nullptr;
  sync();
}

void MiniPlayerOverlay::onDragEnd() {
  // The stored offset is where the drag went; placing always keeps it inside the window.
  in_.playback.setMiniOffset(dragOffset_.value_or(placement_.topLeft));
}

void MiniPlayerOverlay::watchHost(QWidget* host) {
  if (host_ == host) return;
  if (host_) host_->removeEventFilter(this);
  host_ = host;
  if (host_ && host_ != this) host_->installEventFilter(this);
}

bool MiniPlayerOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Notices, dialogs and sheets open on the window too: the card goes back to its place among
  // them once the new one shows, and off the notices.
  if (watched == host_ && event->type() == QEvent::ChildAdded && card_)
    QTimer::singleShot(0, this, [this] {
      stackCard();
      watchNotices();
    });
  if (qobject_cast<TransientNotice*>(watched) && card_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        placeCard();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MiniPlayerOverlay::watchNotices() {
  if (!card_) return;
  QWidget* host = card_->parentWidget();
  for (TransientNotice* notice :
       host->findChildren<TransientNotice*>(QString(), Qt::FindDirectChildrenOnly)) {
    notice->removeEventFilter(this);
    notice->installEventFilter(this);
  }
  placeCard();
}

void MiniPlayerOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize now = size();
  if (lastSize_ && *lastSize_ != now) {
    dragOffset_.reset();
    // Once the pages have laid out at the new size: off the control with the keys there.
    clearOf_.reset();
    clearFor_ = nullptr;
    QTimer::singleShot(0, this, [this] { followFocus(); });
    if (in_.playback.mode() == PlaybackMode::mini) {
      // After this frame: back to the default place.
      QTimer::singleShot(0, this, [this] {
        if (in_.playback.mode() == PlaybackMode::mini) in_.playback.setMiniOffset(QPointF());
      });
    }
  }
  lastSize_ = now;
  if (card_) sync();
}

QCoro::Task<void> MiniPlayerOverlay::expandToPlayer() {
  PlaybackController* playback = &in_.playback;
  const PlaybackSnapshot snapshot = playback->state();
  if (!snapshot.args) co_return;
  AppRouter* router = &in_.router;
  if (pathOf(router->currentLocation()) == QLatin1String("/player")) {
    playback->expandToFullscreen();
    runDetached(playback->holdScreenOn());
    co_return;
  }
  QPointer<MiniPlayerOverlay> self(this);
  Clock* clock = &in_.clock;
  playback->expandToFullscreen();
  dragOffset_.reset();
  playback->setMiniOffset(QPointF());
  if (MediaEngine* engine = playback->player(); engine && !engine->isPlaying())
    runDetached(engine->play());
  router->push(QStringLiteral("/player"), RouteExtra(*snapshot.args));
  for (int i = 0; i < kExpandTries; ++i) {
    QCoro::Task<void> frame = clock->sleep(kFrame);
    co_await std::move(frame);
    if (!self || pathOf(router->currentLocation()) == QLatin1String("/player")) break;
    QCoro::Task<void> pause = clock->sleep(kExpandPause);
    co_await std::move(pause);
  }
  try {
    QCoro::Task<void> awake = playback->holdScreenOn();
    co_await std::move(awake);
  } catch (...) {
    // The session logs its own failure to hold the screen; the player plays on.
  }
}

}  // namespace orvane
