// Data log files dropped on the main window.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "app/mainrules.h"
#include "app/tmainform.h"

namespace orv {

namespace {

std::optional<std::string> DataFileOf(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  std::vector<std::string> files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return DroppedDataFile(files);
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (DataFileOf(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::optional<std::string> file = DataFileOf(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  OpenDataFile(*file);
}

}  // namespace orv
