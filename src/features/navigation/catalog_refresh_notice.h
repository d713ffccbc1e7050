#pragma once

#include <QObject>
#include <QPointer>

#include "ui/transient_notice.h"

class QWidget;

namespace orvane {

class CatalogController;
class L10n;
class L10nProvider;
struct SavedEntriesDropped;

// Tells the viewer, in a notice over the window, when a catalogue refresh fell short: the panel
// not answering, a list cut short, anything that kept the saved copy in place. The notice stays
// until it is dismissed, so that a viewer away from the screen still reads it. So does a notice of
// the saved entries (favourites, watchlist, locks) a refresh removed because their items went.
class CatalogRefreshNotice : public QObject {
  Q_OBJECT
 public:
  // `host` is a widget in the window the notice belongs to; all three must outlive it or be its
  // parents.
  CatalogRefreshNotice(CatalogController& catalog, L10nProvider& l10n, QWidget* host);

  // The text for the controller's issue now, empty when there is none.
  QString text() const;
  // The notice now shown for an issue, if any.
  TransientNotice* shown() const { return shown_; }
  // The text for what the last refresh removed of the saved entries, empty when nothing.
  QString droppedText() const;
  static QString droppedText(const L10n& l10n, const SavedEntriesDropped& dropped);

 private:
  void show();
  void showDropped();
  // The notices shown say what they said in the language now chosen.
  void retranslate();

  CatalogController& catalog_;
  L10nProvider& l10n_;
  QPointer<QWidget> host_;
  QPointer<TransientNotice> shown_;
  QPointer<TransientNotice> dropped_;
};

}  // namespace orvane
