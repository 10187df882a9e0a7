#include <QDesktopServices>
#include <QUrl>

#include "ui/services_qt.h"

namespace orv {

void QtShell::Open(const std::filesystem::path& document) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(document.string())));
}

void QtShell::Explore(const std::filesystem::path& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace orv
