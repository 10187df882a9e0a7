#include "manual/shots.h"

// Taking the manual's pictures: each window opened through the main window's commands and
// photographed.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <cmath>

#include "manual/recording.h"
#include "manual/stage.h"

namespace orv::manual {

namespace {

using Pictures = std::map<QString, QImage>;

// The simulated engine repeats its run every 90 seconds.
constexpr double kEngineCycleSeconds = 90.0;

void Trigger(TMainForm& form, const char* action) {
  if (auto* a = form.findChild<QAction*>(action)) a->trigger();
}

// Opens the modal window of `action` and keeps its picture under `picture`.
void ModalShot(Stage& stage, Pictures& out, const char* action, const char* window,
               const char* picture, int settleMs) {
  WithModal([&] { Trigger(stage.mainForm(), action); }, window, settleMs,
            [&](QDialog& d) { out[picture] = Picture(d); });
}

// A top-level window of this name, when one is shown.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
  return nullptr;
}

// The top left of the main window, at least `width` wide, with one of its menus pulled down, as
// one picture.
QImage WithMenuOpen(TMainForm& form, const char* menuName, int width = 520) {
  auto* menu = form.findChild<QMenu*>(menuName);
  if (menu == nullptr) return {};
  const QRect item = form.menuBar()->actionGeometry(menu->menuAction());
  const QPoint below = form.menuBar()->mapTo(&form, item.bottomLeft());
  menu->popup(form.mapToGlobal(below));
  Settle(150);
  const QImage list = Picture(*menu);
  QImage shot = Picture(form);
  {
    QPainter p(&shot);
    p.drawImage(below, list);
  }
  menu->hide();
  Settle(50);
  const QRect around(0, 0, std::max(below.x() + list.width() + 260, width),
                     below.y() + list.height() + 16);
  return shot.copy(around.intersected(shot.rect()));
}

// Moves the clock on to where the simulated engine's duty cycle is at `seconds`.
void ToCyclePosition(Stage& stage, double seconds) {
  const double now = stage.ecu().Engine().in.seconds;
  const double ahead = std::fmod(
      seconds - std::fmod(now, kEngineCycleSeconds) + kEngineCycleSeconds, kEngineCycleSeconds);
  stage.clock().Advance(static_cast<std::uint64_t>(ahead * 1000.0));
}

void PortSearchAndMainWindow(Stage& stage, Pictures& out) {
  // The port search runs at start and shows what it found until it is closed.
  WithModal([&] { stage.Start(); }, "FindCOMForm", 600,
            [&](QDialog& d) { out["findcom.png"] = Picture(d); });
  // The start picture is centred by the window's resize handling.
  TMainForm& form = stage.mainForm();
  form.resize(form.size() + QSize(1, 0));
  form.resize(form.size() - QSize(1, 0));
  Settle(300);
  out["main.png"] = Picture(form);
}

void EcuWindows(Stage& stage, Pictures& out) {
  ModalShot(stage, out, "BlockSetInputMenu", "SetInputForm", "setinput.png", 300);
  ModalShot(stage, out, "BlockInformMenu", "InformForm", "inform.png", 1500);
  ModalShot(stage, out, "BlockErrorMenu", "ErrorForm", "errors.png", 2000);
  ModalShot(stage, out, "BlockSetInstrMenu", "SetInstrForm", "setinstr.png", 800);
  ModalShot(stage, out, "BlockSetEngineMenu", "EngineSetupForm", "engine.png", 2000);
  ModalShot(stage, out, "BlockShowLoadProfile3D", "LoadProfile3DForm", "loadprofile.png", 800);
  out["ecumenu.png"] = WithMenuOpen(stage.mainForm(), "BlockMenu");
}

void Measurement(Stage& stage, Pictures& out) {
  // Just before the engine runs up from idle, so the live graph shows it change.
  ToCyclePosition(stage, 25.0);
  WithModal([&] { Trigger(stage.mainForm(), "BlockDataMenu"); }, "BlockDataForm", 5000,
            [&](QDialog& d) {
              out["measure.png"] = Picture(d);
              if (QWidget* live = TopLevel("ViewDatForm")) out["liveview.png"] = Picture(*live);
            });
  Settle(200);
}

void Analysis(Stage& stage, const std::filesystem::path& workDir, Pictures& out) {
  const std::filesystem::path recording = workDir / "halvo1.dat";
  ToCyclePosition(stage, 0.0);
  if (!WriteSampleRecording(stage, recording, 120)) return;
  TMainForm& form = stage.mainForm();
  stage.dialogs().nextOpen = recording;
  Trigger(form, "FileOpenMenu");
  Settle(400);
  out["chart.png"] = Picture(form);
  out["filemenu.png"] = WithMenuOpen(form, "FileMenu");
  // The stage starts with Color and Grid on, from the store: their buttons are down and their
  // menu items not yet ticked. Off once for the look of a first start, then on again, so that the
  // menu's ticks follow the buttons as they do after the first use.
  for (const char* toggle : {"GraphColorMenu", "GraphSetkaMenu"})
    Trigger(form, toggle);
  Settle(300);
  out["chart-dark.png"] = Picture(form);
  for (const char* toggle : {"GraphColorMenu", "GraphSetkaMenu"})
    Trigger(form, toggle);
  Settle(300);
  // Wide enough to show the buttons of Color (F9) and Grid beside the menu's ticks.
  out["graphmenu.png"] = WithMenuOpen(form, "GraphMenu", 700);

  ModalShot(stage, out, "GraphSetMenu", "SetGraph", "setgraph.png", 300);
  ModalShot(stage, out, "GraphSetTimeMenu", "TimeSet", "timeset.png", 300);

  Trigger(form, "GraphCursorMenu");
  Settle(400);
  out["cursor-chart.png"] = Picture(form);
  if (QWidget* cursor = TopLevel("MoveCursor")) {
    out["cursor.png"] = Picture(*cursor);
    cursor->close();
    Settle(200);
  }

  ModalShot(stage, out, "FileParamMenu", "PageSetup", "pagesetup.png", 300);
  ModalShot(stage, out, "GraphPreviewMenu", "PreviewForm", "preview.png", 500);
  ModalShot(stage, out, "HelpAboutMenu", "AboutBox", "about.png", 200);
}

}  // namespace

std::map<QString, QImage> TakePictures(Stage& stage, const std::filesystem::path& workDir) {
  Pictures out;
  PortSearchAndMainWindow(stage, out);
  EcuWindows(stage, out);
  Measurement(stage, out);
  Analysis(stage, workDir, out);
  for (auto it = out.begin(); it != out.end();)
    it = it->second.isNull() ? out.erase(it) : std::next(it);
  return out;
}

}  // namespace orv::manual
