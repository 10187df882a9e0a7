#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui/services_qt.h"

namespace orv {

namespace {

// How long the opener is given to say that nothing opens the document. An opener that is still
// running then has started an application (some wait for it to close) and is left to run.
constexpr int kOpenerAnswerMs = 5000;

}  // namespace

OpenResult QtShell::Open(const std::filesystem::path& document) {
  const QString file = QString::fromStdString(document.string());
  // The freedesktop opener tells by its exit code whether anything opened the document; where
  // there is none, the platform's own service only says whether it could hand the file on.
  const QString opener = QStandardPaths::findExecutable("xdg-open");
  if (opener.isEmpty()) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? OpenResult::Opened
                                                                : OpenResult::NoOpener;
  }
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({file});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return OpenResult::NoOpener;
  }
  if (!process->waitForFinished(kOpenerAnswerMs)) {
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return OpenResult::Opened;
  }
  const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
  delete process;
  return opened ? OpenResult::Opened : OpenResult::NoApplication;
}

void QtShell::Explore(const std::filesystem::path& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace orv
