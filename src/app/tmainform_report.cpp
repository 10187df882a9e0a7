// The report command of the ECU menu: the model makes the report and tells the user what went
// wrong; the main window only starts it.

#include "app/tmainform.h"
#include "ecu/report.h"

namespace orv {

void TMainForm::MakeReport() {
  MakeReportDocument(program_);
}

}  // namespace orv
