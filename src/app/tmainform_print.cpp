// The main window's printing: the page setup, the preview and printing the chart.

#include "analysis/printlayout.h"
#include "analysis/tpagesetup.h"
#include "analysis/tpreviewform.h"
#include "app/tmainform.h"
#include "base/printer.h"
#include "ui/busycursor_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

ChartStyle StyleOf(const Settings& settings) {
  ChartStyle style;
  style.gridToggle = settings.gridToggle;
  style.colorToggle = settings.colorToggle;
  style.decimalSeparator = LocaleDecimalSeparator();
  return style;
}

}  // namespace

void TMainForm::FileParamMenuClick() {
  {
    TPageSetup dialog(program_, this);
    dialog.exec();
  }
  if (dataLoaded_) RedrawGraph();
}

void TMainForm::PreviewClick() {
  if (!dataLoaded_) return;
  {
    TPreviewForm form(program_, recorded_, chart_, StyleOf(program_.settings), this);
    form.exec();
  }
  RecomputeAndRedraw();
}

void TMainForm::PrintGraph() {
  // Nothing to print without a recording: the dialog is not even offered.
  if (!dataLoaded_) return;
  Printer* printer = program_.services.dialogs.PrintDialog();
  if (!printer) return;
  std::optional<UserMessage> failed;
  {
    const BusyCursor busy;
    failed = PrintChart(*printer, recorded_, chart_, StyleOf(program_.settings),
                        program_.settings.marginLeftMm, program_.settings.marginTopMm);
  }
  if (failed) failed->ShowOn(program_.services.boxes);
  RedrawGraph();
}

}  // namespace orv
