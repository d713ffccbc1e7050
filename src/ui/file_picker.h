#pragma once

#include <QFileDialog>
#include <QString>

namespace orvane {

// The open-file dialog in the app's language: the toolkit's own widget dialog, whose texts follow
// the installed translations (ToolkitTexts), with its dates and sizes written in the default
// locale, where the toolkit's file model writes them in the system's. A platform's own dialog
// would speak the system's language, so it is not used.
class FilePicker {
 public:
  // A dialog not yet shown, owned by `parent` (or by the caller without one).
  static QFileDialog* make(QWidget* parent, const QString& title, const QString& filter);
  // Asks for one existing file; empty when the viewer cancels.
  static QString openFile(QWidget* parent, const QString& title, const QString& filter);
};

}  // namespace orvane
