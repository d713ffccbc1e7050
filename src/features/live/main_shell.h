#pragma once

#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QHBoxLayout;
class QVBoxLayout;

namespace orvane {

class AppRouter;
class AppSettings;
class CatalogController;
class L10nProvider;
class OnlineStatusProvider;

namespace shell_detail {

// The rail tab of a location: -1 on home, then movies 1, series 2, favourites 3, settings 4,
// and live (0) for anything else.
int indexFor(const QString& location);
// A count as the language writes it, digits grouped in threes: 1234567 is "1.234.567" in
// Turkish and German, "1,234,567" in English.
QString fmtCount(qint64 count, const QLocale& locale);
// Home and the three browse tabs bring their own navigation; the rail shows elsewhere.
bool railHiddenFor(const QString& location);

}  // namespace shell_detail

// The frame around the tab branches: the side rail beside favourites and settings, the offline
// strip above the content and one focus group over both. Back on any tab but home goes home.
// A new viewport generation rebuilds the frame; the branch container (and so every branch's
// pages) is carried over.
class MainShell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRailWidth = 240;

  // What the shell shows and follows; every object must outlive it.
  struct Inputs {
    CatalogController& catalog;          // the counts on the rail
    L10nProvider& l10n;
    AppSettings& settings;               // the guide entry of the rail
    OnlineStatusProvider& onlineStatus;  // the offline strip
    AppRouter& router;
  };

  MainShell(Inputs inputs, QWidget* branchContainer, QWidget* parent = nullptr);
  ~MainShell() override;

  const QString& location() const { return location_; }
  // The rail now shown, or null on home and the browse tabs.
  QWidget* rail() const { return rail_; }
  QWidget* offlineStrip() const { return strip_; }
  QWidget* frame() const { return frame_; }
  QWidget* branchContainer() const { return branchContainer_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onLocationChanged(const QString& location);
  void onCatalogChanged();
  void rebuildFrame();
  void refreshTexts();
  void refreshRail();
  QWidget* buildRail();
  bool handleBack();
  void go(int tabIndex);
  void goHome();
  void pushRoute(const QString& path);

  Inputs in_;
  AppRouter& router_;
  QPointer<QWidget> branchContainer_;
  QString location_;
  std::array<qint64, 3> counts_{};
  QVBoxLayout* outer_ = nullptr;
  QPointer<QWidget> frame_;
  QHBoxLayout* row_ = nullptr;
  QPointer<QWidget> rail_;
  QPointer<QWidget> strip_;
};

}  // namespace orvane
