#include "ui/theme/app_theme_host.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace orvane {

namespace {

// A picture of a window as it looked before the change, laid over it and fading out: blending
// the old picture over the new look is the linear interpolation of every colour, at the cost of
// one grab instead of re-styling the whole window on each step.
class ThemeBlend : public QWidget {
 public:
  ThemeBlend(QWidget* window, QPixmap before) : QWidget(window), before_(std::move(before)) {
    setObjectName(QStringLiteral("themeBlend"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(int(AppThemeHost::kChangeDuration.count()));
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::Linear);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      opacity_ = value.toDouble();
      update();
    });
    connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    animation->start();
    show();
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A picture of the old size no longer lines up: the new look shows at once.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
      hide();
      deleteLater();
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(0, 0, before_);
  }

 private:
  QPixmap before_;
  double opacity_ = 1.0;
};

bool sameTheme(const AppTheme& a, const AppTheme& b) {
  return a.accent == b.accent && a.textScale == b.textScale;
}

QList<QWidget*> shownWindows() {
  QList<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && !w->size().isEmpty())
      windows.append(w);
  }
  return windows;
}

}  // namespace

AppThemeHost::AppThemeHost(QObject* parent) : QObject(parent), theme_(startupAppTheme()) {}

AppThemeHost* AppThemeHost::instance() {
  static QPointer<AppThemeHost> host;
  if (!host && qApp) host = new AppThemeHost(qApp);
  return host;
}

void applyAppTheme(const AppTheme& theme, ThemeChange change) {
  AppThemeHost* host = AppThemeHost::instance();
  if (!host) return;
  if (host->applied_ && sameTheme(host->theme_, theme)) return;

  std::vector<std::pair<QPointer<QWidget>, QPixmap>> before;
  if (change == ThemeChange::Animated && host->applied_) {
    for (QWidget* window : shownWindows()) before.emplace_back(window, window->grab());
    for (auto& [window, picture] : before)
      for (QObject* old :
           window->findChildren<QWidget*>(QStringLiteral("themeBlend"), Qt::FindDirectChildrenOnly))
        delete old;
  }

  host->theme_ = theme;
  host->applied_ = true;
  // The palette first: a new palette set after the style sheet does not reach widgets already
  // shown, while the style sheet's re-polish builds every widget's palette on the new one.
  QApplication::setPalette(theme.palette());
  qApp->setStyleSheet(theme.styleSheet());
  QApplication::setFont(theme.font(TextRole::bodyMedium));
  for (auto& [window, picture] : before)
    if (window) new ThemeBlend(window, std::move(picture));
  Q_EMIT host->themeChanged();
}

const AppTheme& startupAppTheme() {
  static const AppTheme theme = buildAppTheme(QColor::fromRgba(kDefaultAccent), appTextScale());
  return theme;
}

const AppTheme& currentAppTheme() {
  const AppThemeHost* host = AppThemeHost::instance();
  return host ? host->theme() : startupAppTheme();
}

}  // namespace orvane
