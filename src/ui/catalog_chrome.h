#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class HubIconButton;
class KitLabel;

enum class CatalogTitleMark { none, dot, bar };

// The fixed frame pieces of the catalogue pages: headers, the featured-strip heading and the
// key-hint footer. They show what they are given and hand taps to the callbacks; none reads any
// state of its own.

// The header row of the live, movie and series pages: a round back button, a large title with
// its mark and count, an optional hint and action, and a round search button, always last.
class CatalogImmersiveHeader : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString title;
    QString countLabel;
    std::optional<QString> subtitle;
    std::function<void()> onBack;
    std::function<void()> onSearch;
    QString searchTooltip;
    bool countBelowTitle = false;
    CatalogTitleMark titleMark = CatalogTitleMark::none;
    std::optional<QString> trailingHint;
    HubIconButton* action = nullptr;  // taken over
    QString backTooltip;
  };

  explicit CatalogImmersiveHeader(Params params, QWidget* parent = nullptr);

  // The count's indent under the title: 16 under a bar mark, else 0 (only when below the title).
  double countIndent() const;
  KitLabel* countLabel() const { return count_; }

 private:
  Params params_;
  KitLabel* count_ = nullptr;
};

// The heading of a featured strip: title and muted subtitle, and at the right an arrows icon
// with a hint.
class CatalogFeaturedHeader : public QWidget {
  Q_OBJECT

 public:
  CatalogFeaturedHeader(const QString& title, const QString& subtitle,
                        std::optional<QString> hint = std::nullopt, QWidget* parent = nullptr);
};

// The footer line under a catalogue grid: a rule, a key hint and the section's tag at the right.
class CatalogHintFooter : public QWidget {
  Q_OBJECT

 public:
  CatalogHintFooter(const QString& hint, const QString& tag, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The compact header of detail pages: a 40 px back button, title and subtitle, and actions.
class CatalogPageHeader : public QWidget {
  Q_OBJECT

 public:
  CatalogPageHeader(const QString& title, std::optional<QString> subtitle,
                    std::function<void()> onBack, QList<QWidget*> actions = {},
                    QMargins padding = {20, 12, 20, 8}, QString backTooltip = {},
                    QWidget* parent = nullptr);

  bool hasSubtitle() const { return hasSubtitle_; }
  int actionCount() const { return actionCount_; }

 private:
  bool hasSubtitle_ = false;
  int actionCount_ = 0;
};

}  // namespace orvane
