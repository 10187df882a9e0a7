/*
 * Tests the page setup dialog on a fixture program whose left and top margins are preset to 12 and
 * 34 mm. The two fields show those margins, and the page picture sits inside the sheet shape,
 * offset by them. Each edit is written into the program's settings at once, so neither Cancel nor
 * OK undoes what was typed. An emptied field leaves its margin unchanged.
 */
#include "analysis/tpagesetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui_fixture.h"

namespace orv {
namespace {

using test::Find;

class TPageSetupTest : public test::ProgramFixture {
 protected:
  TPageSetupTest() {
    program->settings.marginLeftMm = 12;
    program->settings.marginTopMm = 34;
  }
};

TEST_F(TPageSetupTest, ShowsTheMarginsAndPlacesThePictureInTheSheet) {
  TPageSetup dialog(*program);
  EXPECT_EQ(dialog.windowTitle(), "Page setup");
  EXPECT_EQ(Find<QLineEdit>(&dialog, "MaskEdit1")->text(), "12");
  EXPECT_EQ(Find<QLineEdit>(&dialog, "MaskEdit2")->text(), "34");
  const QRect sheet = Find<QWidget>(&dialog, "Shape2")->geometry();
  EXPECT_EQ(sheet.size(), QSize(256, 166));
  EXPECT_EQ(Find<QWidget>(&dialog, "Shape1")->geometry(), sheet.translated(10, 10));
  // The picture is moved in by the margins and shrunk by them plus one pixel: 256 - 12 - 1 = 243
  // wide and 166 - 34 - 1 = 131 high.
  EXPECT_EQ(Find<QLabel>(&dialog, "PageView")->geometry(),
            QRect(sheet.x() + 12, sheet.y() + 34, 256 - 12 - 1, 166 - 34 - 1));
}

TEST_F(TPageSetupTest, EachChangeGoesIntoTheSettingsAtOnceAndCancelKeepsIt) {
  TPageSetup dialog(*program);
  auto* left = Find<QLineEdit>(&dialog, "MaskEdit1");
  auto* top = Find<QLineEdit>(&dialog, "MaskEdit2");
  left->setText("20");
  EXPECT_EQ(program->settings.marginLeftMm, 20);
  EXPECT_EQ(Find<QLabel>(&dialog, "PageView")->x(), Find<QWidget>(&dialog, "Shape2")->x() + 20);
  // An emptied field leaves the margin as it was.
  top->setText("");
  EXPECT_EQ(program->settings.marginTopMm, 34);
  top->setText("5");
  // Cancel comes after both edits, yet the settings keep 20 and 5, because the dialog stored each
  // value as its text changed.
  Find<QPushButton>(&dialog, "BitBtn2")->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(program->settings.marginLeftMm, 20);
  EXPECT_EQ(program->settings.marginTopMm, 5);
}

TEST_F(TPageSetupTest, OkReadsBothFields) {
  TPageSetup dialog(*program);
  Find<QLineEdit>(&dialog, "MaskEdit1")->setText("0");
  Find<QLineEdit>(&dialog, "MaskEdit2")->setText("99");
  // OK gives the same margins as typing alone, including a zero left margin.
  Find<QPushButton>(&dialog, "BitBtn1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(program->settings.marginLeftMm, 0);
  EXPECT_EQ(program->settings.marginTopMm, 99);
}

}  // namespace
}  // namespace orv
