#include "ui/routing/app_router.h"

#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include "ui/focus/focus_tree.h"

namespace orvane {

namespace {

QString pathOf(const QString& location) {
  const qsizetype q = location.indexOf(QLatin1Char('?'));
  QString path = q < 0 ? location : location.left(q);
  const qsizetype hash = path.indexOf(QLatin1Char('#'));
  if (hash >= 0) path.truncate(hash);
  return path;
}

QStringList segmentsOf(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

AppRouter::AppRouter(QObject* parent) : QObject(parent) {}

AppRouter::~AppRouter() {
  // The view may be owned by a widget tree that outlives us; pages go with it.
  if (view_ && !view_->parent()) delete view_.data();
}

void AppRouter::addRoute(const QString& pattern, PageFactory build) {
  routes_.push_back({segmentsOf(pattern), std::move(build)});
}

void AppRouter::setShell(std::vector<Branch> branches, ShellFactory shell) {
  branches_ = std::move(branches);
  shellFactory_ = std::move(shell);
  branchPages_.assign(branches_.size(), nullptr);
  branchFocus_.assign(branches_.size(), nullptr);
}

QWidget* AppRouter::navigator() {
  if (!view_) view_ = new QStackedWidget();
  return view_;
}

QHash<QString, QString> AppRouter::parseQuery(const QString& query) {
  QHash<QString, QString> out;
  for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    QString key = eq < 0 ? pair : pair.left(eq);
    QString value = eq < 0 ? QString() : pair.mid(eq + 1);
    key.replace(QLatin1Char('+'), QLatin1Char(' '));
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    out.insert(QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()));
  }
  return out;
}

int AppRouter::branchIndexOf(const QString& path) const {
  for (size_t i = 0; i < branches_.size(); ++i)
    if (branches_[i].path == path) return static_cast<int>(i);
  return -1;
}

std::optional<RouteContext> AppRouter::match(const QString& location, RouteExtra extra,
                                             PageFactory* build) const {
  RouteContext context;
  context.location = location;
  context.path = pathOf(location);
  const qsizetype q = location.indexOf(QLatin1Char('?'));
  if (q >= 0) context.query = parseQuery(location.mid(q + 1));
  context.extra = std::move(extra);
  const QStringList segments = segmentsOf(context.path);
  for (const Route& route : routes_) {
    if (route.segments.size() != segments.size()) continue;
    QHash<QString, QString> params;
    bool ok = true;
    for (qsizetype i = 0; i < segments.size() && ok; ++i) {
      const QString& want = route.segments[i];
      if (want.startsWith(QLatin1Char(':'))) {
        params.insert(want.mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
      } else {
        ok = want == segments[i];
      }
    }
    if (!ok) continue;
    context.params = std::move(params);
    if (build) *build = route.build;
    return context;
  }
  if (branchIndexOf(context.path) >= 0) {
    if (build) *build = nullptr;
    return context;
  }
  return std::nullopt;
}

QString AppRouter::applyRedirect(const QString& location) {
  QString current = location;
  // A redirect that keeps redirecting is cut off rather than looping for ever.
  for (int hops = 0; redirect_ && hops < 5; ++hops) {
    const std::optional<QString> target = redirect_(pathOf(current));
    if (!target || *target == current || pathOf(*target) == pathOf(current)) break;
    current = *target;
  }
  return current;
}

AppRouter::Entry AppRouter::makeEntry(const QString& location, RouteExtra extra) {
  Entry entry;
  entry.location = location;
  PageFactory build;
  std::optional<RouteContext> context = match(location, std::move(extra), &build);
  if (!context) {
    RouteContext unmatched;
    unmatched.location = location;
    unmatched.path = pathOf(location);
    entry.page = unmatched_ ? unmatched_(unmatched) : new QWidget();
    QPointer<QWidget> page = entry.page;
    // After the first frame the app moves on to the home tab, if the page is still shown.
    QTimer::singleShot(0, entry.page, [this, page] {
      if (page && !stack_.empty() && stack_.back().page == page) go(QStringLiteral("/home"));
    });
    return entry;
  }
  const int branch = branchIndexOf(context->path);
  if (branch >= 0) {
    entry.shell = true;
    showBranch(branch, *context);
    entry.page = shell_;
    return entry;
  }
  entry.page = build(*context);
  return entry;
}

void AppRouter::showBranch(int index, const RouteContext& context) {
  if (!branchContainer_) {
    branchContainer_ = new QStackedWidget();
    for (size_t i = 0; i < branches_.size(); ++i) branchContainer_->addWidget(new QWidget());
    shell_ = shellFactory_ ? shellFactory_(branchContainer_) : branchContainer_;
    navigator();
    view_->addWidget(shell_);
  }
  // A branch's page is built on its first visit and kept from then on.
  if (!branchPages_[index]) {
    QWidget* page = branches_[index].build(context);
    QWidget* placeholder = branchContainer_->widget(index);
    branchContainer_->insertWidget(index, page);
    branchContainer_->removeWidget(placeholder);
    placeholder->deleteLater();
    branchPages_[index] = page;
  }
  const bool revisit = currentBranch_ != index && branchContainer_->currentIndex() != index &&
                      branchPages_[index];
  rememberFocus();
  branchContainer_->setCurrentIndex(index);
  currentBranch_ = index;
  branchRevisited_ = revisit;
}

QWidget* AppRouter::branchPage(int index) const {
  return index >= 0 && index < static_cast<int>(branchPages_.size()) ? branchPages_[index].data()
                                                                     : nullptr;
}

int AppRouter::currentBranch() const {
  return !stack_.empty() && stack_.back().shell ? currentBranch_ : -1;
}

void AppRouter::clearStack() {
  for (Entry& e : stack_) {
    if (!e.shell && e.page) {
      view_->removeWidget(e.page);
      e.page->deleteLater();
    }
  }
  stack_.clear();
}

void AppRouter::showTop() {
  navigator();
  if (stack_.empty()) return;
  QWidget* page = stack_.back().page;
  if (page && view_->indexOf(page) < 0) view_->addWidget(page);
  if (page) view_->setCurrentWidget(page);
  Q_EMIT locationChanged(stack_.back().location);
}

QWidget* AppRouter::shownPage() const {
  if (stack_.empty()) return nullptr;
  const Entry& top = stack_.back();
  return top.shell ? branchPage(currentBranch_) : top.page.data();
}

void AppRouter::rememberFocus() {
  QWidget* page = shownPage();
  if (!page || !page->isVisible()) return;
  QWidget* focused = page->window()->focusWidget();
  if (!focused || !page->isAncestorOf(focused)) return;
  if (stack_.back().shell) {
    if (currentBranch_ >= 0) branchFocus_[size_t(currentBranch_)] = focused;
  } else {
    stack_.back().lastFocus = focused;
  }
}

// A page shown again (after a pop or on a branch revisit) gets back the keys it had; its
// autofocus ran only when it was first shown, so without this nothing would take the arrows.
void AppRouter::restoreFocus(QWidget* remembered) {
  QWidget* page = shownPage();
  if (!page || !page->isVisible()) return;
  // The stack's own hand-over picks whatever widget comes next in the chain; the remembered
  // one wins over it.
  if (remembered && remembered->isVisible() && remembered->isEnabled() &&
      page->isAncestorOf(remembered)) {
    remembered->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* focused = page->window()->focusWidget();
  if (focused && focused->isVisible() && page->isAncestorOf(focused)) return;
  // The remembered widget went away: the page's own entry control, else its first tab stop.
  if (QWidget* target = focus::pageKeysTarget(page)) target->setFocus(Qt::OtherFocusReason);
}

QPointer<QWidget> AppRouter::releaseFocusIn(QWidget* leaving) {
  QWidget* focused = leaving ? leaving->window()->focusWidget() : nullptr;
  if (!focused || !leaving->isAncestorOf(focused)) return nullptr;
  rememberFocus();
  focused->clearFocus();
  return focused;
}

void AppRouter::go(const QString& location, RouteExtra extra) {
  const QString target = applyRedirect(location);
  if (target != location) extra = {};
  navigator();
  branchRevisited_ = false;
  // A page that goes hides with the keys: Qt would hand them to whatever tab stop comes next (a
  // hidden page's widget, the header's back button), so they leave with it and the page shown
  // next takes them.
  const QPointer<QWidget> released = releaseFocusIn(view_->currentWidget());
  // A tab gets back the keys it had when the viewer moves between tabs; entered from outside
  // the shell (a sign-in, a profile chosen) it starts anew at its entry control.
  const bool betweenTabs = !stack_.empty() && stack_.back().shell;
  Entry entry = makeEntry(target, std::move(extra));
  clearStack();
  stack_.push_back(std::move(entry));
  showTop();
  if (branchRevisited_ && currentBranch_ >= 0 && betweenTabs) {
    restoreFocus(branchFocus_[size_t(currentBranch_)]);
  } else if (released && released->isVisible() && released->isEnabled()) {
    // It stays (the shell's rail, the same page): the keys go back to it.
    released->setFocus(Qt::OtherFocusReason);
  } else if (released || branchRevisited_) {
    restoreFocus(nullptr);
  }
  branchRevisited_ = false;
}

void AppRouter::push(const QString& location, RouteExtra extra) {
  const QString target = applyRedirect(location);
  if (target != location) extra = {};
  if (branchIndexOf(pathOf(target)) >= 0 || stack_.empty()) {
    go(target, std::move(extra));
    return;
  }
  navigator();
  rememberFocus();
  // Hiding the page that holds the focus hands it to the window's next tab stop, which can lie
  // outside the pages (the mini player's buttons); the new page's autofocus then defers to it.
  // The focus leaves with the old page instead, and the new one takes it as it is shown.
  const bool focusLeaves = releaseFocusIn(view_->currentWidget()) != nullptr;
  stack_.push_back(makeEntry(target, std::move(extra)));
  showTop();
  if (focusLeaves) restoreFocus(nullptr);
}

void AppRouter::popOr(const QString& fallback) {
  if (canPop()) {
    pop();
  } else {
    go(fallback);
  }
}

void AppRouter::pop() {
  if (!canPop()) return;
  // The page below takes the keys back, not the next tab stop of the one that goes.
  if (!stack_.back().shell) releaseFocusIn(stack_.back().page);
  Entry top = std::move(stack_.back());
  stack_.pop_back();
  if (top.page && !top.shell) {
    view_->removeWidget(top.page);
    // Hidden now, so it hands its focus over before the page below takes the keys back.
    top.page->hide();
    top.page->deleteLater();
  }
  showTop();
  if (!stack_.empty()) {
    const Entry& shown = stack_.back();
    QWidget* remembered = shown.lastFocus.data();
    if (shown.shell && currentBranch_ >= 0) remembered = branchFocus_[size_t(currentBranch_)];
    restoreFocus(remembered);
  }
}

void AppRouter::refresh() {
  if (refreshHolds_ > 0) {
    refreshWaiting_ = true;
    return;
  }
  if (stack_.empty()) return;
  const QString location = stack_.back().location;
  if (applyRedirect(location) != location) go(location);
}

AppRouter::RefreshHold AppRouter::holdRefresh() {
  ++refreshHolds_;
  const QPointer<AppRouter> self(this);
  return RefreshHold(nullptr, [self](const void*) {
    if (!self || --self->refreshHolds_ > 0 || !self->refreshWaiting_) return;
    self->refreshWaiting_ = false;
    // After the event that let go: the last holder may still be inside a navigation.
    QTimer::singleShot(0, self, &AppRouter::refresh);
  });
}

QString AppRouter::currentRoutePath() const noexcept {
  try {
    return stack_.empty() ? QString() : pathOf(stack_.back().location);
  } catch (...) {
    return QString();
  }
}

QStringList AppRouter::stackLocations() const {
  QStringList out;
  for (const Entry& e : stack_) out << e.location;
  return out;
}

}  // namespace orvane
