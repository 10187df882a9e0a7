// manual-build: makes the user manual at build time. It starts the program's windows on the
// offscreen platform against the simulated ECU in this process, photographs them, and prints
// the Markdown sections with those pictures to a PDF.
//
//   manual-build SOURCE_DIR PROGRAM_DIR OUT.pdf [--pictures DIR]
//
// SOURCE_DIR holds the sections (*.md, in name order); PROGRAM_DIR is the built program folder
// (program file and shipped lists); --pictures also saves every picture there as PNG.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "manual/document.h"
#include "manual/shots.h"
#include "manual/stage.h"

namespace {

// The offscreen platform notes every window wish it cannot carry out (raising, grabbing the
// keyboard); those notes say nothing about the manual and are dropped.
void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (text.startsWith(QLatin1String("QStandardPaths:"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(text));
  if (type == QtFatalMsg) std::abort();
}

int Usage() {
  std::fputs("usage: manual-build SOURCE_DIR PROGRAM_DIR OUT.pdf [--pictures DIR]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The build has no display; the windows are drawn off the screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc != 4 && argc != 6) return Usage();
  const std::filesystem::path source = argv[1];
  const std::filesystem::path programDir = argv[2];
  const std::filesystem::path out = argv[3];
  std::filesystem::path pictureDir;
  if (argc == 6) {
    if (std::string(argv[4]) != "--pictures") return Usage();
    pictureDir = argv[5];
  }

  qInstallMessageHandler(QuietPlatform);
  QApplication app(argc, argv);
  std::string error;
  const auto sections = orv::manual::ReadSections(source, error);
  if (sections.empty()) {
    std::fprintf(stderr, "manual-build: %s\n", error.c_str());
    return 1;
  }

  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    std::fputs("manual-build: no temporary folder\n", stderr);
    return 1;
  }
  const std::filesystem::path scratchDir = scratch.path().toStdString();
  std::map<QString, QImage> pictures;
  {
    orv::manual::Stage stage(programDir, scratchDir / "user");
    pictures = orv::manual::TakePictures(stage, scratchDir);
    for (const std::string& box : stage.boxes().shown)
      std::fprintf(stderr, "manual-build: the program said: %s\n", box.c_str());
  }

  if (!pictureDir.empty()) {
    QDir().mkpath(QString::fromStdString(pictureDir.string()));
    for (const auto& [name, image] : pictures)
      image.save(QString::fromStdString((pictureDir / name.toStdString()).string()));
  }
  const auto missing = orv::manual::MissingPictures(sections, pictures);
  for (const QString& name : missing)
    std::fprintf(stderr, "manual-build: no picture %s\n", qPrintable(name));
  if (!missing.empty()) return 1;

  if (!orv::manual::WriteManual(sections, pictures, out, error)) {
    std::fprintf(stderr, "manual-build: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
