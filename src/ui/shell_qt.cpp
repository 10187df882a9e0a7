#include <QDesktopServices>
#include <QUrl>

#include "ui/services_qt.h"

namespace orv {

bool QtShell::Open(const std::filesystem::path& document) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(document.string())));
}

void QtShell::Explore(const std::filesystem::path& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace orv
