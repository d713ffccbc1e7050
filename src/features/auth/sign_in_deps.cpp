#include "features/auth/sign_in_deps.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include "ui/file_picker.h"

namespace orvane {

void SignInDeps::usePlatformFacilities() {
  openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  pickFile = [](QWidget* parent) -> std::optional<QString> {
    const QString path =
        FilePicker::openFile(parent, QString(), QStringLiteral("M3U (*.m3u *.m3u8)"));
    // The picker gives an empty path when the viewer cancels, which this slot reports as no file.
    if (path.isEmpty()) return std::nullopt;
    return path;
  };
  clipboardText = [] { return QGuiApplication::clipboard()->text(); };
  copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
}

}  // namespace orvane
