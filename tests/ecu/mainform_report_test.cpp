// The ECU menu's report command makes the report and hands it to the desktop.

#include <gtest/gtest.h>

#include <QAction>

#include "app/tmainform.h"
#include "ecu_fixture.h"
#include "report_fixture.h"

namespace orv {
namespace {

class MainFormReportTest : public test::EcuFixture {};

// The report's file name joins the engine number with the clock time set just below. The shell is
// asked to open that one file, its EngineNumber field holds the same number, and no message box
// appears.
TEST_F(MainFormReportTest, ReportCommandOpensTheFilledReport) {
  std::filesystem::copy_file(test::ShippedReportTemplate(), workDir.path() / "Report.dotx");
  clock.SetNow({2026, 12, 13, 8, 5, 9, 0});
  TMainForm form(*program);
  form.findChild<QAction*>("BlockReportMenu")->trigger();
  const std::filesystem::path report =
      UserDir() / "Reports" / "Report_XTC74051RN0123456_2026-12-13_08-05-09.docx";
  EXPECT_EQ(shell.opened, std::vector<std::filesystem::path>{report});
  EXPECT_EQ(test::FormFieldResult(test::PackagePart(report, "word/document.xml"), "EngineNumber"),
            "XTC74051RN0123456");
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace orv
