/*
 * Tests that MakeReportDocument reads the ECU identification, fills the template's EngineNumber
 * form field, saves a new .docx in the reports folder and passes it to the shell opener. It also
 * tests that each failure shows exactly one message box. ReportTest combines gtest with
 * test::ReportSession: its ecu, shell, boxes, port, session and programDir members are set up
 * before each call and inspected after it. ChangeTemplate rebuilds the program folder's template
 * so a case can alter one XML part. ReportFileName is tested on its own at the end.
 */
#include "ecu/report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "ecu/reportfill.h"
#include "report_fixture.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Entry names inside the zip package that the template and the saved report share; kTypesPart is
// the package's content-type list.
constexpr char kDocumentPart[] = "word/document.xml";
constexpr char kSettingsPart[] = "word/settings.xml";
constexpr char kTypesPart[] = "[Content_Types].xml";
constexpr char kStylesPart[] = "word/styles.xml";

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string,
// because the stream iterator is at its end at once.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets only dropReplies, which these tests use for an ECU that never answers and which leads to
// ReportOutcome::NoAnswer.
sim::Faults Silent() {
  sim::Faults f;
  f.dropReplies = true;
  return f;
}

// Counts what the link-lost window was told.
class LinkLostRecorder final : public LinkLostView {
 public:
  void ShowLinkLost(const std::string&) override { ++shown; }
  void CloseLinkLost() override { ++closed; }
  // Each override only increments its counter; SilentEcuClosesTheLinkLostWindowBeforeItsMessage
  // reads closed from inside the message box callback.
  int shown = 0;
  int closed = 0;
};

class ReportTest : public ::testing::Test, public test::ReportSession {
 public:
  // Replaces the program folder's template by the shipped one with one part changed.
  void ChangeTemplate(const std::string& part, const std::function<void(std::string&)>& edit) {
    // Always starts from the shipped template, not from the current program-folder copy, so edits
    // from an earlier loop case do not pile up.
    std::optional<std::vector<ZipEntry>> entries = ReadZipFile(test::ShippedReportTemplate());
    ASSERT_TRUE(entries);
    ZipEntry* e = FindEntry(*entries, part);
    // The part name is streamed into the failure message, so a renamed part in the shipped
    // template is easy to spot.
    ASSERT_NE(e, nullptr) << part;
    edit(e->data);
    // Repacks all entries with a fixed stamp of 0; only the edited part differs from the shipped
    // package.
    const auto bytes = WriteZip(*entries, 0);
    ASSERT_TRUE(bytes);
    // Report.dotx in the program folder is the template MakeReportDocument reads; the "template
    // missing" case removes exactly this file and gets TemplateUnreadable.
    ASSERT_TRUE(WriteFileAtomic(programDir.path() / "Report.dotx", *bytes));
  }
};

// What the ECU holds, and what the report's field says.
TEST_F(ReportTest, TheFieldHoldsTheIdentificationText) {
  struct Case {
    const char* what;
    std::string vin;
    bool programmed;
    std::string field;  // UTF-8
  };
  // Worked cases: with vinProgrammed false, the field says "Not programmed" even though vin is
  // empty, while "empty" with vinProgrammed true leaves the field empty. The markup case keeps <,
  // &, >, quotes and apostrophe as text but drops the bytes 0x01, 0x1F, 0x7F and 0x81 and the tab.
  // In the Windows-1252 case, two single high bytes become a two-byte and a three-byte UTF-8
  // sequence.
  const std::vector<Case> cases = {
      {"plain", "XTC74051RN0123456", true, "XTC74051RN0123456"},
      {"never programmed", "", false, "Not programmed"},
      {"markup and control bytes", "A<B&C\x01\x1F>D\"'\x7F\x81\tE", true, "A<B&C>D\"'E"},
      {"Windows-1252", "Motor \xE9\x80 4711", true, "Motor \xC3\xA9\xE2\x82\xAC 4711"},
      {"all 32 bytes", std::string(32, 'Z'), true, std::string(32, 'Z')},
      {"empty", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ecu.Config().vin = c.vin;
    ecu.Config().vinProgrammed = c.programmed;
    // Cleared each round so the check below sees only the document opened by this call.
    shell.opened.clear();
    const ReportResult r = MakeReportDocument(session);
    ASSERT_EQ(r.outcome, ReportOutcome::Opened);
    // The streamed text is built only when the check fails, that is when boxes is non-empty, so
    // front() is valid there.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().body;
    ASSERT_EQ(shell.opened, std::vector<fs::path>{r.document});
    EXPECT_EQ(r.document.parent_path(), ReportsDir());
    EXPECT_EQ(r.document.extension(), ".docx");

    // PackagePart unpacks the document part's XML from the saved .docx.
    const std::string xml = test::PackagePart(r.document, kDocumentPart);
    EXPECT_EQ(test::FormFieldResult(xml, "EngineNumber"), c.field);
    // No raw control byte and no stray markup reaches the document.
    EXPECT_EQ(std::count_if(xml.begin(), xml.end(),
                            [](char ch) { return ch >= 0 && ch < 0x20 && ch != '\n'; }),
              0);
    // A raw "A<B" would mean the < reached the XML unescaped and broke its markup.
    EXPECT_EQ(xml.find("A<B"), std::string::npos);
    // The other fields keep their placeholders.
    EXPECT_EQ(test::FormFieldResult(xml, "Date"), "\u2002\u2002\u2002\u2002\u2002");
  }
  // Each of the six calls left its own file in the reports folder; none replaced an earlier one.
  EXPECT_EQ(Reports().size(), cases.size());
}

TEST_F(ReportTest, TheReportIsADocumentProtectedForFormsWithoutPassword) {
  struct Case {
    const char* what;
    std::string protection;  // what the template's settings hold
  };
  // The second case starts from a read-only template protected by a password hash. The saved
  // report must still carry the forms-only element and no w:hash or w:salt attribute.
  const std::vector<Case> cases = {
      {"as shipped", R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>)"},
      {"read-only with a password",
       R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" w:cryptProviderType="rsaAES" )"
       R"(w:cryptAlgorithmClass="hash" w:cryptAlgorithmType="typeAny" w:cryptAlgorithmSid="14" )"
       R"(w:cryptSpinCount="100000" w:hash="q4Jm1H7xk0x5LQ==" w:salt="Zt5Ckq0aEw=="/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the first documentProtection element from its start through its closing "/>"; the
    // length is the distance to that "/>" plus its two characters.
    ChangeTemplate(kSettingsPart, [&](std::string& xml) {
      const std::size_t at = xml.find("<w:documentProtection");
      xml.replace(at, xml.find("/>", at) + 2 - at, c.protection);
    });
    const ReportResult r = MakeReportDocument(session);
    ASSERT_EQ(r.outcome, ReportOutcome::Opened);
    const std::string settings = test::PackagePart(r.document, kSettingsPart);
    EXPECT_NE(settings.find(R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>)"),
              std::string::npos);
    EXPECT_EQ(settings.find("w:hash"), std::string::npos);
    EXPECT_EQ(settings.find("w:salt"), std::string::npos);
    // The content types must name the document main part and not the template one, so the saved
    // file is a .docx and not a copy of the .dotx.
    const std::string types = test::PackagePart(r.document, kTypesPart);
    EXPECT_NE(types.find("wordprocessingml.document.main+xml"), std::string::npos);
    EXPECT_EQ(types.find("template.main+xml"), std::string::npos);
  }
}

// Every failure shows its one message, and nothing is opened.
TEST_F(ReportTest, FailuresTellTheUser) {
  const std::string linkLost = "Connection to ECU lost, please check cables and wires!";
  const std::string openFailed = "Cannot open file `Report.doc`.";
  const std::string writeFailed = "Fails to write to file `Report.doc`.";
  struct Case {
    const char* what;
    std::function<void(ReportTest&)> arrange;
    ReportOutcome outcome;
    std::string body;
    std::string caption;
  };
  // The same path the fixture's template lives at; several cases remove, corrupt or replace it.
  const fs::path tmpl = programDir.path() / "Report.dotx";
  // "part beyond the size limit" appends maxEntryBytes spaces to a part that already has content,
  // so the styles part always exceeds the default limit. "no field EngineNumber" overwrites 20
  // characters: 7 for w:val=", 12 for the name and 1 for the closing quote. A plain file at the
  // reports path stops the folder from being created.
  const std::vector<Case> cases = {
      {"ECU silent", [](ReportTest& t) { t.ecu.SetFaults(Silent()); }, ReportOutcome::NoAnswer,
       linkLost, "Communication error."},
      {"template missing", [&](ReportTest&) { fs::remove(tmpl); },
       ReportOutcome::TemplateUnreadable, openFailed, "Data read error."},
      {"template no zip", [&](ReportTest&) { std::ofstream(tmpl) << "not a package"; },
       ReportOutcome::TemplateUnreadable, openFailed, "Data read error."},
      {"template a folder",
       [&](ReportTest&) {
         fs::remove(tmpl);
         fs::create_directory(tmpl);
       },
       ReportOutcome::TemplateUnreadable, openFailed, "Data read error."},
      {"template without document",
       [&](ReportTest&) {
         auto entries = ReadZipFile(tmpl);
         std::erase_if(*entries, [](const ZipEntry& e) { return e.name == kDocumentPart; });
         WriteFileAtomic(tmpl, *WriteZip(*entries, 0));
       },
       ReportOutcome::TemplateUnreadable, openFailed, "Data read error."},
      {"part beyond the size limit",
       [](ReportTest& t) {
         t.ChangeTemplate(kStylesPart,
                          [](std::string& xml) { xml.append(ZipLimits{}.maxEntryBytes, ' '); });
       },
       ReportOutcome::TemplateUnreadable, openFailed, "Data read error."},
      {"no field EngineNumber",
       [](ReportTest& t) {
         t.ChangeTemplate(kDocumentPart, [](std::string& xml) {
           xml.replace(xml.find("w:val=\"EngineNumber\""), 20, "w:val=\"EngineNo\"");
         });
       },
       ReportOutcome::WriteFailed, writeFailed, "Data read error."},
      {"template not protected",
       [](ReportTest& t) {
         t.ChangeTemplate(kSettingsPart, [](std::string& xml) {
           const std::size_t at = xml.find("<w:documentProtection");
           xml.erase(at, xml.find("/>", at) + 2 - at);
         });
       },
       ReportOutcome::WriteFailed, writeFailed, "Data read error."},
      {"reports folder cannot be made",
       [](ReportTest& t) { std::ofstream(t.ReportsDir()) << "a file in the way"; },
       ReportOutcome::WriteFailed, writeFailed, "Data read error."},
      {"desktop opener cannot start",
       [](ReportTest& t) { t.shell.openAnswer = OpenResult::NoOpener; }, ReportOutcome::OpenFailed,
       "Cannot open Microsoft Word.", "Program error."},
      // Empty body: the text that names the saved report.
      {"nothing on the desktop opens it",
       [](ReportTest& t) { t.shell.openAnswer = OpenResult::NoApplication; },
       ReportOutcome::OpenFailed, "", "Program error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the shipped template, an answering ECU and an empty folder.
    fs::remove_all(tmpl);
    fs::copy_file(test::ShippedReportTemplate(), tmpl);
    // Also removes the file that "reports folder cannot be made" puts where the folder should be.
    fs::remove_all(ReportsDir());
    // Resets all fixture state a case may change, so no case depends on the order of the list.
    ecu.SetFaults({});
    shell.openAnswer = OpenResult::Opened;
    shell.opened.clear();
    boxes.boxes.clear();
    c.arrange(*this);

    const ReportResult r = MakeReportDocument(session);
    EXPECT_EQ(r.outcome, c.outcome);
    // Every failure shows exactly one box; a second box from a lower layer would fail here.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // An empty body in a case means the expected text is built from the saved document's path.
    const std::string body = c.body.empty() ? "No program on this computer opens the file \"" +
                                                  r.document.string() +
                                                  "\". Open it with a program of your choice."
                                            : c.body;
    EXPECT_EQ(boxes.boxes[0].body, body);
    if (c.body.empty()) {
      // The path quoted to the user is absolute, so they can find the file.
      EXPECT_TRUE(r.document.is_absolute());
    }
    EXPECT_EQ(boxes.boxes[0].caption, c.caption);
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
    // OpenFailed is the only outcome after which a report exists; every other failure leaves no
    // document path and no file.
    if (c.outcome == ReportOutcome::OpenFailed) {
      // The report was saved all the same; only the word processor is missing.
      EXPECT_EQ(shell.opened, std::vector<fs::path>{r.document});
      EXPECT_TRUE(fs::is_regular_file(r.document));
    } else {
      EXPECT_TRUE(r.document.empty());
      // The reports path may be a plain file, in the case that blocks folder creation, so an empty
      // listing is not required there.
      EXPECT_TRUE(Reports().empty() || !fs::is_directory(ReportsDir()));
    }
  }
}

TEST_F(ReportTest, SilentEcuClosesTheLinkLostWindowBeforeItsMessage) {
  LinkLostRecorder view;
  // The link-lost window is marked as already open, as if an earlier failure had left it showing.
  session.exchange.SetLinkLostView(&view);
  session.exchange.LinkLostShown = true;
  ecu.SetFaults(Silent());
  int closedWhenShown = -1;
  // Runs while the box is shown and records how often the window had been closed by then, so the
  // test proves the close came before the message and not after it.
  boxes.whileShown = [&] { closedWhenShown = view.closed; };
  EXPECT_EQ(MakeReportDocument(session).outcome, ReportOutcome::NoAnswer);
  EXPECT_EQ(closedWhenShown, 1);
  EXPECT_FALSE(session.exchange.LinkLostShown);
  // The report does not open the link-lost window itself; it shows its own box instead.
  EXPECT_EQ(view.shown, 0);
  EXPECT_TRUE(shell.opened.empty());
  // The recorder is a local variable, so it is detached before it goes out of scope.
  session.exchange.SetLinkLostView(nullptr);
}

// A port that never opened has shown its own box; the report adds no second one.
TEST_F(ReportTest, PortThatCannotSendShowsOneBox) {
  // A disconnected port and no existing ports mean nothing can be sent; the only box expected is
  // msgErrTransfer, and no second report box follows it.
  port.Disconnect();
  port.SetExistingPorts({});
  EXPECT_EQ(MakeReportDocument(session).outcome, ReportOutcome::NoAnswer);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, Msg(msgErrTransfer));
}

// An adapter pulled out: the report tells the user once that the link is lost.
TEST_F(ReportTest, PulledAdapterShowsTheLinkLostBoxOnce) {
  // Writes fail as with a pulled adapter: one msgErrLinkLost box, and the link-lost window is not
  // left marked as shown.
  port.SetWritesFail(true);
  EXPECT_EQ(MakeReportDocument(session).outcome, ReportOutcome::NoAnswer);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, Msg(msgErrLinkLost));
  EXPECT_FALSE(session.exchange.LinkLostShown);
}

TEST_F(ReportTest, AReportIsNeverWrittenOverAnother) {
  fs::create_directories(ReportsDir());
  // Uses the simulated VIN and the stamp every call here produces, so the fixture clock must give
  // all three calls this same time.
  const std::string first = "Report_XTC74051RN0123456_2026-12-13_08-05-09.docx";
  std::ofstream(ReportsDir() / first) << "the technician's filled report";

  std::vector<fs::path> made;
  for (int i = 0; i < 3; ++i) {
    const ReportResult r = MakeReportDocument(session);
    ASSERT_EQ(r.outcome, ReportOutcome::Opened);
    made.push_back(r.document.filename());
  }
  // Copy numbers start at 2, because the unsuffixed name is taken by the technician's file.
  EXPECT_EQ(made, (std::vector<fs::path>{"Report_XTC74051RN0123456_2026-12-13_08-05-09_2.docx",
                                         "Report_XTC74051RN0123456_2026-12-13_08-05-09_3.docx",
                                         "Report_XTC74051RN0123456_2026-12-13_08-05-09_4.docx"}));
  EXPECT_EQ(Contents(ReportsDir() / first), "the technician's filled report");
  // Four files: the kept one plus three new ones, so no temporary file from the writes remains.
  EXPECT_EQ(Reports().size(), 4u);  // no temporary file left behind
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ReportFileName, TextDateAndTime) {
  // One fixed time serves all cases, so only the text and the copy number vary.
  const LocalDateTime when{2026, 3, 4, 5, 6, 7, 0};
  struct Case {
    std::string text;
    int copy;
    std::string name;
  };
  // Traces: "../a/..\\b:c*" with copy 2 drops the dots, slashes, backslash, colon and star, joins
  // a, b and c by underscores and adds _2 before .docx. Copy 1 adds no suffix. Empty text leaves
  // out the text part without doubling an underscore. The non-ASCII word and the outer spaces
  // vanish, and each inner gap becomes one underscore.
  const std::vector<Case> cases = {
      {"XTC74051RN0123456", 1, "Report_XTC74051RN0123456_2026-03-04_05-06-07.docx"},
      {"Not programmed", 1, "Report_Not_programmed_2026-03-04_05-06-07.docx"},
      {"", 1, "Report_2026-03-04_05-06-07.docx"},
      {"../a/..\\b:c*", 2, "Report_a_b_c_2026-03-04_05-06-07_2.docx"},
      {" Motor \xC3\xA9 4711 ", 1, "Report_Motor_4711_2026-03-04_05-06-07.docx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportFileName(c.text, when, c.copy), c.name) << c.text;
}

}  // namespace
}  // namespace orv
