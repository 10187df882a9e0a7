// Data log files from outside the window: dropped on it, or handed over by a later start of the
// program (a double click on a file in the file manager while the program runs).

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "app/mainrules.h"
#include "app/tmainform.h"

namespace orv {

namespace {

// How often a handed-over file looks again whether the open dialog has closed.
constexpr int kHandoverRetryMs = 250;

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

void TMainForm::TakeHandover(const std::vector<std::string>& files) {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  // A dialog of the program stays on top of the window and keeps the focus.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
  if (files.empty()) return;
  // The command line takes one file; a later one replaces one still waiting.
  handedFile_ = files.back();
  OpenHandedFile();
}

void TMainForm::OpenHandedFile() {
  if (!handedFile_) return;
  // The open command cannot be given while a dialog is open (a measurement, a setup, a
  // question): the recording it works on must not change under it.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kHandoverRetryMs, this, &TMainForm::OpenHandedFile);
    return;
  }
  const std::filesystem::path file = *handedFile_;
  handedFile_.reset();
  OpenDataFile(file);
}

}  // namespace orv
