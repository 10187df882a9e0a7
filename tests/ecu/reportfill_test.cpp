/*
 * Tests SetFormFieldResult on hand-built document XML. Field builds a form field as begin,
 * instruction, separate, result and end runs, and Paragraph wraps it in a body. A fill must put
 * the escaped value in the result and keep the first run's formatting and any bookmark end. A
 * refusal must return false and leave the XML unchanged.
 */
#include "ecu/reportfill.h"

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace orv {
namespace {

// A text form field as a word processor writes it; `result` is the runs between its
// separator and its end.
std::string Field(const std::string& name, const std::string& result,
                  const std::string& kind = "<w:textInput/>") {
  // kind defaults to a text input; passing a check box gives a field with the same name that must
  // not be filled.
  return R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val=")" + name +
         R"("/><w:enabled/>)" + kind +
         R"(</w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>)"
         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
         result + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

std::string Paragraph(const std::string& inside) {
  return "<w:body><w:p>" + inside + "</w:p></w:body>";
}

TEST(ReportFill, OnlyTheNamedTextFieldIsFilled) {
  // The five spaces give the Date field a result that the fill must not touch.
  const std::string placeholder = "<w:r><w:t>     </w:t></w:r>";
  struct Case {
    const char* what;
    std::string xml;
    bool filled;
  };
  // Refused cases: a longer name must not match by prefix, a check box is not a text field, and a
  // field without a separator must not borrow the Date field's separator after it.
  const std::vector<Case> cases = {
      {"one run", Paragraph(Field("EngineNumber", placeholder)), true},
      {"runs with a look and a bookmark end",
       Paragraph(Field("EngineNumber",
                       R"(<w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t></w:r><w:bookmarkEnd w:id="3"/>)"
                       R"(<w:r><w:t>er</w:t></w:r>)")),
       true},
      {"after another field", Paragraph(Field("Date", placeholder) + Field("EngineNumber", "")),
       true},
      {"only a longer name", Paragraph(Field("EngineNumber2", placeholder)), false},
      {"a check box", Paragraph(Field("EngineNumber", placeholder, "<w:checkBox/>")), false},
      {"no separator, another field behind",
       Paragraph(R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="EngineNumber"/>)"
                 R"(<w:textInput/></w:ffData></w:fldChar></w:r>)" +
                 Field("Date", placeholder)),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string xml = c.xml;
    ASSERT_EQ(SetFormFieldResult(xml, "EngineNumber", "R&D <1>"), c.filled);
    if (!c.filled) {
      // On refusal the input string is unchanged byte for byte.
      EXPECT_EQ(xml, c.xml);
      continue;
    }
    EXPECT_EQ(test::FormFieldResult(xml, "EngineNumber"), "R&D <1>");
    // The XML holds the escaped value while FormFieldResult returns it unescaped.
    EXPECT_NE(xml.find("R&amp;D &lt;1&gt;"), std::string::npos);
    // A bookmark keeps both its ends; the first run's look stays.
    if (c.xml.find("bookmarkEnd") != std::string::npos) {
      EXPECT_NE(xml.find(R"(<w:bookmarkEnd w:id="3"/>)"), std::string::npos);
      // The value run gains xml:space="preserve" and keeps the bold formatting of the first old
      // run.
      EXPECT_NE(xml.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">R&amp;D)"),
                std::string::npos);
    }
    if (c.xml.find("\"Date\"") != std::string::npos) {
      EXPECT_EQ(test::FormFieldResult(xml, "Date"), "     ");
    }
  }
}

}  // namespace
}  // namespace orv
