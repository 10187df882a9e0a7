// A filled report as a word processor reads it: LibreOffice turns it into a PDF, whose text
// must show the engine number. Skipped where LibreOffice or the PDF tools are not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ecu/report.h"
#include "report_fixture.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReportOfficeTest : public ::testing::Test, public test::ReportSession {};

TEST_F(ReportOfficeTest, TheConvertedReportShowsTheEngineNumber) {
  if (!Installed("soffice") || !Installed("pdftotext"))
    GTEST_SKIP() << "soffice or pdftotext not installed";
  struct Case {
    std::string vin;
    std::string shown;  // UTF-8
  };
  const std::vector<Case> cases = {
      {"XTC74051RN0123456", "XTC74051RN0123456"},
      {"A<B&C\x01>D", "A<B&C>D"},
      {"Motor \xE9 4711", "Motor \xC3\xA9 4711"},
  };
  std::vector<fs::path> documents;
  for (const Case& c : cases) {
    ecu.Config().vin = c.vin;
    const ReportResult r = MakeReportDocument(session);
    ASSERT_EQ(r.outcome, ReportOutcome::Opened) << c.vin;
    documents.push_back(r.document);
  }

  // A profile of its own, so that runs side by side do not share one.
  test::TempDir profile;
  test::TempDir out;
  std::string command = "timeout 300 soffice --headless --norestore -env:UserInstallation=file://" +
                        profile.path().string() + " --convert-to pdf --outdir " +
                        Quoted(out.path());
  for (const fs::path& d : documents)
    command += " " + Quoted(d);
  command += " >" + Quoted(out.path() / "soffice.log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Contents(out.path() / "soffice.log");

  // The word processor takes the engine number for the form field's content and the document
  // for one protected for filling in forms.
  command = "timeout 300 soffice --headless --norestore -env:UserInstallation=file://" +
            profile.path().string() + " --convert-to odt --outdir " + Quoted(out.path()) + " " +
            Quoted(documents[0]) + " >" + Quoted(out.path() / "soffice.log") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Contents(out.path() / "soffice.log");
  const fs::path odt = out.path() / documents[0].filename().replace_extension(".odt");
  const std::string content = test::PackagePart(odt, "content.xml");
  const std::size_t field = content.find(R"(<field:fieldmark-start text:name="EngineNumber" )"
                                         R"(field:type="vnd.oasis.opendocument.field.FORMTEXT"/>)");
  ASSERT_NE(field, std::string::npos) << content;
  EXPECT_EQ(content.find("XTC74051RN0123456", field),
            content.find("<field:fieldmark-separator/>", field) + 28);
  EXPECT_NE(
      test::PackagePart(odt, "settings.xml").find(R"("ProtectForm" config:type="boolean">true<)"),
      std::string::npos);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].shown);
    const fs::path pdf = out.path() / documents[i].filename().replace_extension(".pdf");
    ASSERT_TRUE(fs::is_regular_file(pdf)) << Contents(out.path() / "soffice.log");
    const fs::path text = out.path() / "report.txt";
    ASSERT_EQ(std::system(("pdftotext -enc UTF-8 " + Quoted(pdf) + " " + Quoted(text)).c_str()), 0);
    const std::string shown = Contents(text);
    EXPECT_NE(shown.find(cases[i].shown), std::string::npos) << shown;
    EXPECT_NE(shown.find("Service Report"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace orv
