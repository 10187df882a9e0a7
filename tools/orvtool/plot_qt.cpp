// dat plot's painting: the PDF page through the program's print path, the PNG through the
// screen's. Runs on Qt's offscreen platform, so it needs no display.

#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "analysis/printlayout.h"
#include "common/settings.h"
#include "orvtool/plot.h"
#include "orvtool/plot_qt.h"
#include "ui/printer_qt.h"
#include "ui/qpaintercanvas_qt.h"

namespace orv::tool {

namespace {

constexpr int kBadFile = 1;
constexpr int kBadUsage = 2;

int Fail(std::ostream& err, const std::string& file, const std::string& why) {
  err << "orv-tool: " << file << ": " << why << "\n";
  return kBadFile;
}

// The toolkit without a display, unless the caller already runs one.
std::unique_ptr<QGuiApplication> StartOffscreen() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 3;
  static char arg0[] = "orv-tool";
  static char arg1[] = "-platform";
  static char arg2[] = "offscreen";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  // The toolkit's own notes (a missing runtime folder, say) are not the tool's output: stderr
  // carries only the tool's one line.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  return std::make_unique<QGuiApplication>(argc, argv);
}

// A page as printing makes it, with the default margins, into a temporary file beside the
// target that replaces it only when the whole document was written.
int WritePdf(const PlotArgs& args, const PlotScene& scene, std::ostream& err) {
  const std::filesystem::path out(args.out);
  std::filesystem::path temp = out;
  temp.replace_filename("." + out.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  std::optional<UserMessage> failed;
  {
    const std::unique_ptr<QPrinter> printer = MakePdfPrinter(QString::fromStdString(temp));
    QtPrinter service(*printer);
    const Settings defaults = DefaultSettings();
    failed = PrintChart(service, scene.data, scene.layout, scene.style, defaults.marginLeftMm,
                        defaults.marginTopMm);
  }
  std::error_code ec;
  if (failed) {
    std::filesystem::remove(temp, ec);
    return Fail(err, args.out, "cannot be written: " + failed->body);
  }
  std::filesystem::rename(temp, out, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(err, args.out, "cannot be written");
  }
  return 0;
}

int WritePng(const PlotArgs& args, const PlotScene& scene, std::ostream& err) {
  QImage image(scene.imageWidth, scene.imageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, scene.data, scene.layout, scene.style);
    canvas.Flush();
  }
  QSaveFile file(QString::fromStdString(args.out));
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
    return Fail(err, args.out, "cannot be written");
  return 0;
}

}  // namespace

int RunPlot(const std::vector<std::string>& args, std::ostream& err) {
  const std::optional<PlotArgs> parsed = ParsePlotArgs(args, err);
  if (!parsed) return kBadUsage;
  std::string why;
  // The recording is read before the toolkit starts: a bad file costs nothing more.
  const std::optional<PlotScene> scene = PreparePlot(*parsed, why);
  if (!scene) return Fail(err, parsed->file, why);
  const std::unique_ptr<QGuiApplication> app = StartOffscreen();
  return parsed->format == PlotFormat::Pdf ? WritePdf(*parsed, *scene, err)
                                           : WritePng(*parsed, *scene, err);
}

}  // namespace orv::tool
