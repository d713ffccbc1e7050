#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "models/media_item.h"
#include "models/player_args.h"

class QStackedWidget;
class QWidget;

namespace orvane {

// Arguments a sign-in route may be opened with (text keys to texts).
using RouteArguments = QHash<QString, QString>;

// The value a navigation may pass along with the location: the arguments of a sign-in route, the
// entry of a details route or what the player opens with.
using RouteExtra = std::variant<std::monostate, RouteArguments, MediaItem, PlayerArgs>;

// What a page is built from: the location and the value the navigation passed along.
struct RouteContext {
  QString location;  // path and query
  QString path;      // without query
  QHash<QString, QString> params;  // ":id" segments
  QHash<QString, QString> query;   // decoded; "+" reads as a blank
  RouteExtra extra;

  // The passed value when it is of that kind, else null.
  template <typename T>
  const T* extraAs() const {
    return std::get_if<T>(&extra);
  }
};

// The app's navigator: a root stack of pages (routes pushed above the tab shell) and a tab shell
// whose branches keep their own pages. A redirect runs before every navigation.
class AppRouter : public QObject {
  Q_OBJECT
 public:
  using PageFactory = std::function<QWidget*(const RouteContext&)>;
  using Redirect = std::function<std::optional<QString>(const QString& path)>;
  struct Branch {
    QString path;
    PageFactory build;
  };
  // Builds the shell around the branch container once; the shell follows locationChanged.
  using ShellFactory = std::function<QWidget*(QWidget* branchContainer)>;

  explicit AppRouter(QObject* parent = nullptr);
  ~AppRouter() override;

  void addRoute(const QString& pattern, PageFactory build);
  void setShell(std::vector<Branch> branches, ShellFactory shell);
  void setUnmatchedPage(PageFactory build) { unmatched_ = std::move(build); }
  void setRedirect(Redirect redirect) { redirect_ = std::move(redirect); }

  // The widget that shows the current page.
  QWidget* navigator();

  // Replaces the location (the root stack becomes the one page, or the shell).
  void go(const QString& location, RouteExtra extra = {});
  // Stacks the page above the current one; a branch path is the same as go.
  void push(const QString& location, RouteExtra extra = {});
  bool canPop() const { return stack_.size() > 1; }
  void pop();
  // A back button's step: the page below, or else the fallback location.
  void popOr(const QString& fallback);
  // Evaluates the redirect again for the current location, unless a hold is on.
  void refresh();
  // While the returned hold lives, a refresh waits and runs once the last hold goes: a page whose
  // choice is still open (a removal's undo) is not taken away by the redirect under it.
  using RefreshHold = std::shared_ptr<const void>;
  [[nodiscard]] RefreshHold holdRefresh();

  // The current path without query; empty before the first navigation. Never throws.
  QString currentRoutePath() const noexcept;
  QString currentLocation() const { return stack_.empty() ? QString() : stack_.back().location; }
  // Index of the branch shown in the shell, -1 when the shell is not current.
  int currentBranch() const;
  int branchIndexOf(const QString& path) const;
  // The page the branch shows, null before its first visit.
  QWidget* branchPage(int index) const;
  // The page shown now (the current branch's page when the shell is current); null before the
  // first navigation.
  QWidget* shownPage() const;
  QStringList stackLocations() const;

  static QHash<QString, QString> parseQuery(const QString& query);

 Q_SIGNALS:
  void locationChanged(const QString& location);

 private:
  struct Route {
    QStringList segments;
    PageFactory build;
  };
  struct Entry {
    QString location;
    QPointer<QWidget> page;
    bool shell = false;
    // The widget that held the keys when another page covered this one.
    QPointer<QWidget> lastFocus;
  };

  QString applyRedirect(const QString& location);
  std::optional<RouteContext> match(const QString& location, RouteExtra extra,
                                    PageFactory* build) const;
  Entry makeEntry(const QString& location, RouteExtra extra);
  void showBranch(int index, const RouteContext& context);
  void showTop();
  void clearStack();
  void rememberFocus();
  void restoreFocus(QWidget* remembered);
  // Remembers and clears the focus when `leaving` holds it; gives the widget that held it.
  QPointer<QWidget> releaseFocusIn(QWidget* leaving);

  std::vector<Route> routes_;
  std::vector<Branch> branches_;
  ShellFactory shellFactory_;
  PageFactory unmatched_;
  Redirect redirect_;
  // The view may live in a window that goes before the router.
  QPointer<QStackedWidget> view_;
  QStackedWidget* branchContainer_ = nullptr;
  QPointer<QWidget> shell_;
  std::vector<QPointer<QWidget>> branchPages_;
  std::vector<QPointer<QWidget>> branchFocus_;
  std::vector<Entry> stack_;
  int currentBranch_ = -1;
  bool branchRevisited_ = false;
  bool navigating_ = false;
  int refreshHolds_ = 0;
  bool refreshWaiting_ = false;
};

}  // namespace orvane
