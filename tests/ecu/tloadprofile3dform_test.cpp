// The 3D load profile window on the simulated ECU: one read as it is shown, the table in the
// locale's number format, the notice for an ECU without a profile, and Copy.

#include "ecu/tloadprofile3dform.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ecu/ecu_fixture.h"

namespace orv {
namespace {

// The expected table for the default simulated ECU in the C locale: a header of engine-speed
// thresholds, then five rows, one per load band, each with five values to three decimals. Cells
// are tab-separated and there is no newline after the last row.
const QString kTable =
    "beta\\rpm\t>=800\t>=1100\t>=1400\t>=1700\t>=2000\n"
    ">=0%\t120.500\t20.188\t8.125\t3.000\t1.188\n"
    ">=20%\t30.375\t25.688\t15.313\t6.813\t2.125\n"
    ">=40%\t10.188\t18.875\t22.625\t12.375\t4.000\n"
    ">=60%\t3.125\t9.813\t16.688\t14.188\t6.500\n"
    ">=80%\t0.813\t3.375\t8.875\t11.313\t7.688";
// Shown in place of the table when a read fails; the Copy test reaches it by cutting the ECU off
// after three replies.
const QString kNotice = "This R5-CU does not support 3D load profile.";

class LoadProfile3DFormTest : public test::EcuFixture {
 protected:
  ~LoadProfile3DFormTest() override { QLocale::setDefault(saved_); }
  // A default-constructed QLocale is the default locale when the fixture is built. The destructor
  // puts it back, so a test's setDefault does not leak into later tests.
  const QLocale saved_;
  QPlainTextEdit* Memo(QWidget* form) { return test::Find<QPlainTextEdit>(form, "Memo1"); }
};

TEST_F(LoadProfile3DFormTest, ShowReadsTheTableOnce) {
  QLocale::setDefault(QLocale::c());
  TLoadProfile3DForm form(*program);
  // Constructing the form sends nothing; the read happens on show().
  EXPECT_TRUE(sim->Requests().empty());
  form.show();
  EXPECT_EQ(form.windowTitle(), " 3D Loadprofile ");
  EXPECT_EQ(test::Find<QLabel>(&form, "Label1")->text(), " 3D Loadprofile ");
  EXPECT_EQ(test::Find<QPushButton>(&form, "CopyBtn")->text(), "Copy");
  EXPECT_EQ(test::Find<QPushButton>(&form, "Button2")->text(), "Close");
  EXPECT_EQ(Memo(&form)->toPlainText(), kTable);
  EXPECT_FALSE(Memo(&form)->isEnabled());
  // Five requests, one per row. The third byte is the row index, and the last byte grows by one
  // with it while the other bytes stay the same.
  ASSERT_EQ(sim->Requests().size(), 5u);
  for (std::uint8_t r = 0; r < 5; ++r)
    EXPECT_EQ(sim->Requests()[r], (std::vector<std::uint8_t>{0x09, 0x8A, r, 0x00, 0x00,
                                                             static_cast<std::uint8_t>(0x93 + r)}));
}

TEST_F(LoadProfile3DFormTest, NumbersUseTheLocaleSeparator) {
  // German uses a comma as decimal separator, so 120.500 becomes 120,500; the header line has no
  // numbers and is unchanged.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TLoadProfile3DForm form(*program);
  form.show();
  const QStringList lines = Memo(&form)->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], "beta\\rpm\t>=800\t>=1100\t>=1400\t>=1700\t>=2000");
  EXPECT_EQ(lines[1], ">=0%\t120,500\t20,188\t8,125\t3,000\t1,188");
}

TEST_F(LoadProfile3DFormTest, CopyPutsTheShownTextOnTheClipboard) {
  QLocale::setDefault(QLocale::c());
  struct Case {
    const char* what;
    bool failFourth;
    QString text;
  };
  const Case cases[] = {{"table", false, kTable}, {"notice", true, kNotice}};
  for (const Case& c : cases) {
    sim::Faults faults;
    // With vanishAfter = 3, three rows are answered and the fourth request fails, so the window
    // shows the notice. This failure raises neither the link-lost window nor a message box.
    if (c.failFourth) faults.vanishAfter = 3;
    ecu.SetFaults(faults);
    // Seeding the clipboard with other text proves that Copy wrote the expected text.
    QGuiApplication::clipboard()->setText("something else");
    TLoadProfile3DForm form(*program);
    form.show();
    EXPECT_EQ(Memo(&form)->toPlainText(), c.text) << c.what;
    test::Find<QPushButton>(&form, "CopyBtn")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text) << c.what;
    EXPECT_FALSE(program->exchange.LinkLostShown) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
  }
}

TEST_F(LoadProfile3DFormTest, CloseButtonEscAndEnterClose) {
  const struct {
    const char* what;
    int key;  // 0: the Close button
  } cases[] = {{"Close", 0}, {"Esc", Qt::Key_Escape}, {"Enter", Qt::Key_Return}};
  for (const auto& c : cases) {
    TLoadProfile3DForm form(*program);
    form.show();
    if (c.key == 0)
      test::Find<QPushButton>(&form, "Button2")->click();
    else
      QTest::keyClick(&form, static_cast<Qt::Key>(c.key));
    EXPECT_FALSE(form.isVisible()) << c.what;
  }
}

}  // namespace
}  // namespace orv
