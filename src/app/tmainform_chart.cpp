// The main window's chart: layout, drawing, and the commands on the open recording.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>

#include "analysis/chartrender.h"
#include "analysis/recordeddata.h"
#include "analysis/textexport.h"
#include "analysis/tsetgraph.h"
#include "app/chartpeaks.h"
#include "app/mainrules.h"
#include "app/tmainform.h"
#include "common/catalogue.h"
#include "ui/busycursor_qt.h"
#include "ui/imagecontrol_qt.h"
#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

std::vector<FileFilter> DataFileFilter() {
  return {FileFilter{std::string(Msg(msgLblDataLogFile)), "*.dat"}};
}

}  // namespace

void TMainForm::FormResize() {
  // Measured on the outer size, frame and caption included.
  if (WindowTooSmall(frameGeometry().width(), frameGeometry().height())) {
    image1_->hide();
    warningLabel_->show();
    warningLabel_->raise();
    tooSmall_ = true;
    return;
  }
  tooSmall_ = false;
  warningLabel_->hide();
  // The client area of the form reaches up to the top of the tool bar.
  const Size box = ScrollBoxSize(work_->width(), work_->height() + toolBar_->height());
  scrollBox_->setGeometry(0, 0, std::max(box.width, 0), std::max(box.height, 0));
  image1_->show();
  LayoutChart();

  const QSize view = scrollBox_->viewport()->size();
  const Point at = CentreIn({view.width(), view.height()}, {image2_->width(), image2_->height()});
  image2_->move(at.x, at.y);
  image2_->raise();

  if (dataLoaded_) {
    RecomputeAndRedraw();
    CursorFormRedraw();
  }
}

void TMainForm::LayoutChart() {
  const int boxHeight = std::max(scrollBox_->height(), 0);
  const int clientWidth = scrollBox_->viewport()->width();
  ChartLayout& chart = chart_;
  ::orv::LayoutChart(chart, clientWidth, boxHeight, recorded_, program_.settings.graphMode);
  // The image is as high as the scroll box and reaches 20 pixels beyond the plot; the scroll
  // range follows it.
  const int imageWidth = dataLoaded_ ? std::max(chart.PlotRight + 20, 0) : clientWidth;
  const int imageHeight = std::max(boxHeight, 0);
  scrollContent_->resize(std::max(imageWidth, clientWidth), imageHeight);
  image1_->setGeometry(0, 0, imageWidth, imageHeight);
  mainCursor_->resize(mainCursor_->width(), std::max(chart.Baseline - mainCursor_->y() + 10, 0));
}

void TMainForm::RecomputeAndRedraw() {
  if (!dataLoaded_) return;
  CalcDatMassiv(recorded_, chart_, program_.settings.units, program_.services.boxes,
                peaks_->Summary());
  if (!tooSmall_) RedrawGraph();
}

void TMainForm::RedrawGraph() {
  if (!dataLoaded_) return;
  BusyCursor busy;
  QPainter painter(&image1_->Bitmap());
  QPainterCanvas canvas(painter);
  ChartStyle style;
  style.gridToggle = program_.settings.gridToggle;
  style.colorToggle = program_.settings.colorToggle;
  style.decimalSeparator = LocaleDecimalSeparator();
  Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, recorded_, chart_, style);
  canvas.Flush();
  painter.end();
  image1_->update();
  // The cursor window shows the values of the columns just drawn.
  CursorFormPaint();
}

void TMainForm::ShowOpenedRecording() {
  dataLoaded_ = true;
  openFile_ = recorded_.header.FileName.string();
  setWindowTitle(ToQ(MainCaption(Msg(msgAppTitle), openFile_)));
  for (std::string_view name : kGraphCommandControls)
    SetControlEnabled(name, true);
  SetControlEnabled(kGraphType2Control, true);
  // The chart may be wider than the visible area: let the user scroll it.
  scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  image1_->show();
  image2_->hide();
}

void TMainForm::FileOpenMenuClick() {
  const std::optional<std::filesystem::path> chosen =
      program_.services.dialogs.OpenFileName(Msg(msgLblDataLogFile), DataFileFilter(), {});
  if (chosen) OpenDataFile(*chosen);
}

void TMainForm::OpenDataFile(const std::filesystem::path& file) {
  if (!OpenRecording(file, recorded_, program_.services.boxes)) return;
  program_.settings.marginLeftMm = recorded_.header.MarginLeftMm;
  program_.settings.marginTopMm = recorded_.header.MarginTopMm;
  ShowOpenedRecording();
  LayoutChart();
  peaks_->Prepare(file);
  RecomputeAndRedraw();
  CursorFormRedraw();
}

void TMainForm::FileRenameMenuClick() {
  if (!dataLoaded_) return;
  RecordedHeader& header = recorded_.header;
  const std::optional<std::filesystem::path> chosen =
      program_.services.dialogs.SaveFileName(Msg(msgLblDataLogFile), {}, header.FileName,
                                             /*confirmOverwrite=*/false);
  if (!chosen) return;
  const RenameResult result = RenameRecording(recorded_, *chosen);
  if (!result.ok) {
    program_.services.boxes.Show(result.message.body, result.message.caption, result.message.style);
  }
  openFile_ = header.FileName.string();
  setWindowTitle(ToQ(MainCaption(Msg(msgAppTitle), openFile_)));
}

void TMainForm::FileTxtMakeMenuClick() {
  if (!dataLoaded_) return;
  std::optional<BusyCursor> busy(std::in_place);
  // A file cut short was opened with its whole samples; those are what it exports.
  const CutFile cut = recorded_.header.CutShort() ? CutFile::Take : CutFile::Refuse;
  TextExportResult result =
      ExportDataLogText(recorded_.header.FileName, LocaleDecimalSeparator(), cut);
  busy.reset();
  program_.services.boxes.Show(result.message.body, result.message.caption, result.message.style);
}

void TMainForm::GraphSetMenuClick() {
  {
    TSetGraph dialog(program_, recorded_.header, this);
    dialog.exec();
  }
  if (dataLoaded_) {
    LayoutChart();
    RecomputeAndRedraw();
    // The axes may have moved the plot's left edge under the line.
    CursorFormRedraw();
  }
}

void TMainForm::SetGraphClick() {
  GraphSetMenuClick();
}

}  // namespace orv
