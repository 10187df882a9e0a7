// The time selection dialog on a small 600 s recording: its controls, the fields and scroll
// bars on the chart's window, the three ways out, the overview channel kept between openings.

#include "analysis/ttimeset.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <functional>
#include <memory>

#include "app/gui_fixture.h"
#include "measure/datalog_fixture.h"
#include "recorders.h"
#include "temp_dir.h"
#include "ui/imagecontrol_qt.h"

namespace orv {
namespace {

using test::Find;

class TimeSetTest : public ::testing::Test {
 protected:
  // Every test starts on a 600 s recording. The default locale is set to C so that the fields show
  // a decimal point.
  TimeSetTest() : savedLocale_(QLocale()) {
    QLocale::setDefault(QLocale::c());
    Open(Recording(600));
  }
  ~TimeSetTest() override { QLocale::setDefault(savedLocale_); }

  // One sample a second: "n" counts up, "tK" (signed) swings between -20 and 20, "x" is not
  // drawn on the chart.
  static test::DatFixture Recording(int seconds) {
    test::DatFixture f;
    // The third channel copies channel 0's settings and differs only in its label and name.
    TDataClass hidden = f.channels[0];
    hidden.Label = "x";
    hidden.Name = "Hidden";
    f.channels.push_back(hidden);
    // The third channel is not drawn, so the channel list has only two items.
    f.graphSet.Select = {1, 1, 0};
    f.sampleCount = seconds;
    f.durationMs = static_cast<std::uint32_t>(seconds) * 1000;
    f.samples.clear();
    for (int s = 0; s < seconds; ++s) {
      f.samples.push_back(static_cast<std::uint16_t>(s));
      // -20 is stored as its 16-bit two's-complement pattern, and each second adds three values in
      // channel order.
      f.samples.push_back(static_cast<std::uint16_t>(s % 2 == 0 ? 20 : -20));
      f.samples.push_back(7);
    }
    return f;
  }

  void Open(const test::DatFixture& f) {
    const auto bytes = f.Build();
    // The file is truncated on each write, and the data is reset before it is read again, so a
    // reopened recording keeps nothing from the one before.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    data = RecordedData{};
    ASSERT_TRUE(OpenRecording(path, data, boxes));
  }

  // The dialog shares the fixture's data, remembered channel and message boxes, so tests read back
  // what it changed.
  std::unique_ptr<TTimeSet> Dialog() { return std::make_unique<TTimeSet>(data, remembered, boxes); }
  // A text put into a field and the field left.
  static void Enter(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    // setText alone does not emit editingFinished, so the signal is emitted by hand to act as
    // leaving the field.
    emit edit->editingFinished();
  }

  static QList<QRadioButton*> Items(TTimeSet& form) {
    return Find<QGroupBox>(&form, "RadioGroup1")->findChildren<QRadioButton*>();
  }

  // A radio button takes clicks on its circle and text only.
  static void ClickItem(TTimeSet& form, int item) {
    QRadioButton* button = Items(form)[item];
    // The click lands 8 pixels in at mid-height, over the circle.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  }

  // Counts the pure red pixels of the overview image, which shows where the curve was drawn.
  static int RedPixels(TTimeSet& form) {
    const QImage& image = Find<ImageControl>(&form, "ImageTime")->Bitmap();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0)) ++red;
    return red;
  }

  test::TempDir dir;
  std::filesystem::path path = dir.path() / "run.dat";
  RecordingMessageBoxes boxes;
  RecordedData data;
  int remembered = 0;

 private:
  QLocale savedLocale_;
};

TEST_F(TimeSetTest, ControlsCaptionsAndTheChannelList) {
  auto form = Dialog();
  EXPECT_EQ(form->windowTitle(), "Time selection");
  const std::pair<const char*, const char*> labels[] = {
      {"Label1", "Beginning"}, {"Label2", "sec"}, {"Label3", "Finishing"}, {"Label4", "sec"}};
  for (const auto& [name, text] : labels)
    EXPECT_EQ(Find<QLabel>(form.get(), name)->text(), text) << name;
  EXPECT_EQ(Find<QPushButton>(form.get(), "BitBtn1")->text(), "OK");
  EXPECT_EQ(Find<QPushButton>(form.get(), "BitBtn2")->text(), "Cancel");
  EXPECT_EQ(Find<QGroupBox>(form.get(), "RadioGroup1")->title(), "Channel select");
  EXPECT_EQ(Find<ImageControl>(form.get(), "ImageTime")->size(), QSize(550, 184));
  EXPECT_EQ(Find<QFrame>(form.get(), "Bevel1")->geometry(), QRect(11, 168, 500, 2));
  Find<QFrame>(form.get(), "TimeLineL");
  Find<QFrame>(form.get(), "TimeLineR");
  Find<QLineEdit>(form.get(), "Edit1");
  Find<QLineEdit>(form.get(), "Edit2");
  struct Bar {
    const char* name;
    int minimum;
  };
  // The start bar runs from 0 and the end bar from 1, both up to 100 with a page step of 10. Both
  // sit at x 11, where the markers' range begins.
  for (const Bar& b : {Bar{"ScrollBar1", 0}, Bar{"ScrollBar2", 1}}) {
    const auto* bar = Find<QScrollBar>(form.get(), b.name);
    EXPECT_EQ(bar->minimum(), b.minimum) << b.name;
    EXPECT_EQ(bar->maximum(), 100) << b.name;
    EXPECT_EQ(bar->pageStep(), 10) << b.name;
    EXPECT_EQ(bar->x(), 11) << b.name;
  }
  const auto items = Items(*form);
  // The hidden channel is left out of the list.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "n (Engine speed)");
  EXPECT_EQ(items[1]->text(), "tK (Coolant)");
}

TEST_F(TimeSetTest, FieldsAndScrollBarsSetTheChartWindow) {
  auto form = Dialog();
  auto* edit1 = Find<QLineEdit>(form.get(), "Edit1");
  auto* edit2 = Find<QLineEdit>(form.get(), "Edit2");
  auto* bar1 = Find<QScrollBar>(form.get(), "ScrollBar1");
  auto* bar2 = Find<QScrollBar>(form.get(), "ScrollBar2");
  auto* lineL = Find<QFrame>(form.get(), "TimeLineL");
  auto* lineR = Find<QFrame>(form.get(), "TimeLineR");
  EXPECT_EQ(edit1->text(), "0.0");
  EXPECT_EQ(edit2->text(), "600.0");
  EXPECT_EQ(bar1->value(), 0);
  EXPECT_EQ(bar2->value(), 100);
  // The markers span 500 pixels, from 11 to 511, for the 600 s recording.
  EXPECT_EQ(lineL->x(), 11);
  EXPECT_EQ(lineR->x(), 511);

  // 25 of 100 on the bar is 150 of 600 s, and the marker moves to 11 + 25 * 5 = 136.
  bar1->setValue(25);
  EXPECT_EQ(data.view.TimeStart, 150.0f);
  EXPECT_EQ(edit1->text(), "150.0");
  EXPECT_EQ(lineL->x(), 136);

  Enter(edit2, "100");  // below the start
  // The end is set equal to the start, 150, and both its bar (25) and marker (136) follow.
  EXPECT_EQ(data.view.TimeEnd, 150.0f);
  EXPECT_EQ(edit2->text(), "150.0");
  EXPECT_EQ(bar2->value(), 25);
  EXPECT_EQ(lineR->x(), 136);

  Enter(edit2, "333.337");  // kept as typed
  EXPECT_EQ(edit2->text(), "333.337");
  EXPECT_EQ(data.view.TimeEnd, 333.337f);
  // 333.337 s is 55.56 % of 600 s, and the bar shows 55.
  EXPECT_EQ(bar2->value(), 55);

  // A text that is no number leaves the start as it was, stays in the field and gives one message
  // box.
  Enter(edit1, "abc");
  EXPECT_EQ(data.view.TimeStart, 150.0f);
  EXPECT_EQ(edit1->text(), "abc");
  EXPECT_EQ(boxes.boxes.size(), 1u);

  // Bar value 10 is 60 s, below the 150 s start, so the end stays at the start and the bar is set
  // back to 25.
  bar2->setValue(10);  // left of the left marker: the end stays on the start
  EXPECT_EQ(data.view.TimeEnd, 150.0f);
  EXPECT_EQ(bar2->value(), 25);
}

// The fields and the end bar cannot show this window exactly; showing it must not change it.
TEST_F(TimeSetTest, OpeningLeavesTheWindowAsItIs) {
  // Neither time is a whole bar step or a two-decimal number. The fields show "1.24" and "3.46",
  // and the end bar shows its minimum of 1 for 0.58 %.
  data.view.TimeStart = 1.235f;
  data.view.TimeEnd = 3.456f;
  auto form = Dialog();
  EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit1")->text(), "1.24");
  EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit2")->text(), "3.46");
  EXPECT_EQ(Find<QScrollBar>(form.get(), "ScrollBar2")->value(), 1);
  EXPECT_EQ(data.view.TimeStart, 1.235f);
  EXPECT_EQ(data.view.TimeEnd, 3.456f);
}

TEST_F(TimeSetTest, OkKeepsCancelRestoresTheCloseBoxKeeps) {
  struct Way {
    const char* what;
    std::function<void(TTimeSet&)> leave;
    int result;
    bool keeps;
  };
  const Way ways[] = {
      {"OK",
       [](TTimeSet& f) { QTest::mouseClick(Find<QPushButton>(&f, "BitBtn1"), Qt::LeftButton); },
       QDialog::Accepted, true},
      {"Cancel",
       [](TTimeSet& f) { QTest::mouseClick(Find<QPushButton>(&f, "BitBtn2"), Qt::LeftButton); },
       QDialog::Rejected, false},
      {"Esc", [](TTimeSet& f) { QTest::keyClick(&f, Qt::Key_Escape); }, QDialog::Rejected, false},
      {"close box", [](TTimeSet& f) { f.close(); }, QDialog::Rejected, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // 12.34 s is no bar position, so a restore to it proves the time was not rebuilt from a bar
    // value.
    data.view.TimeStart = 12.34f;  // as the chart aligned it
    data.view.TimeEnd = 500.0f;
    auto form = Dialog();
    form->show();
    // The start bar moves to 40, which sets the start to 240 s at once. Cancel and Esc must still
    // restore 12.34.
    Find<QScrollBar>(form.get(), "ScrollBar1")->setValue(40);
    // Typed and not yet left: OK and the close box take it, Cancel and Esc do not.
    Find<QLineEdit>(form.get(), "Edit2")->setText("300.5");
    way.leave(*form);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), way.result);
    EXPECT_EQ(data.view.TimeStart, way.keeps ? 240.0f : 12.34f);
    EXPECT_EQ(data.view.TimeEnd, way.keeps ? 300.5f : 500.0f);
  }
}

TEST_F(TimeSetTest, TheOverviewChannelIsRememberedBetweenOpenings) {
  // Index 1 is "tK", so that channel starts checked.
  remembered = 1;
  {
    auto form = Dialog();
    form->show();
    EXPECT_TRUE(Items(*form)[1]->isChecked());
    // "tK" is signed: its zero line lies half-way down.
    EXPECT_EQ(Find<QFrame>(form.get(), "Bevel1")->y(), 84);
    ClickItem(*form, 0);
    EXPECT_EQ(remembered, 0);
    EXPECT_EQ(Find<QFrame>(form.get(), "Bevel1")->y(), 168);
  }
  // 9 is beyond the two items. The dialog checks item 1 and writes 1 back.
  remembered = 9;  // chosen on a recording with more channels drawn
  auto form = Dialog();
  EXPECT_TRUE(Items(*form)[1]->isChecked());
  EXPECT_EQ(remembered, 1);
}

TEST_F(TimeSetTest, TheOverviewIsDrawnFromTheFile) {
  auto form = Dialog();
  form->show();
  // At least 499 red pixels show that the curve was drawn across the image.
  EXPECT_GE(RedPixels(*form), 499);  // the curve crosses pixels 0 to 498 at least
  std::filesystem::remove(path);
  // With the file removed, the newly chosen channel draws nothing and shows no box, yet the choice
  // is still remembered.
  ClickItem(*form, 1);
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(RedPixels(*form), 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TimeSetTest, FieldsUseTheLocalesDecimalSeparator) {
  // Under a German locale the fields show and read a comma: "12,5" gives 12.5, and bar value 3
  // gives 18 s, shown as "18,0".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto form = Dialog();
  auto* edit1 = Find<QLineEdit>(form.get(), "Edit1");
  EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit2")->text(), "600,0");
  Enter(edit1, "12,5");
  EXPECT_EQ(data.view.TimeStart, 12.5f);
  Find<QScrollBar>(form.get(), "ScrollBar1")->setValue(3);
  EXPECT_EQ(edit1->text(), "18,0");
}

TEST_F(TimeSetTest, ARecordingWithoutSamplesOpensAnEmptyOverview) {
  Open(Recording(0));
  auto form = Dialog();
  EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit1")->text(), "0.0");
  EXPECT_EQ(Find<QLineEdit>(form.get(), "Edit2")->text(), "0.0");
  // With no samples both times stay 0 whatever the bars show, and the right marker stays at the
  // left edge.
  Find<QScrollBar>(form.get(), "ScrollBar2")->setValue(60);
  Find<QScrollBar>(form.get(), "ScrollBar1")->setValue(30);
  EXPECT_EQ(data.view.TimeStart, 0.0f);
  EXPECT_EQ(data.view.TimeEnd, 0.0f);
  EXPECT_EQ(Find<QFrame>(form.get(), "TimeLineR")->x(), 11);
  EXPECT_EQ(RedPixels(*form), 0);
}

// Typed times, key by key, with the start at 20 s of 600 s: nothing is checked while typing
// (a first "4" of "45" lies below the start), the text counts when the field is left, on Enter
// and on OK; a text that is no number is said once and changes nothing.
TEST_F(TimeSetTest, TypedTimesCountWhenTheFieldIsLeft) {
  enum Finish { kTab, kEnter, kOk };
  struct Typed {
    const char* what;
    const char* field;
    const char* keys;
    Finish finish;
    float start, end;
    const char* error;  // the box's text, or none
    bool closed;
  };
  const Typed cases[] = {
      {"end with a prefix below the start, Tab", "Edit2", "45", kTab, 20, 45, nullptr, false},
      {"end with a prefix below the start, Enter", "Edit2", "45", kEnter, 20, 45, nullptr, true},
      {"end with a prefix below the start, OK", "Edit2", "45", kOk, 20, 45, nullptr, true},
      {"end with decimals", "Edit2", "123.75", kTab, 20, 123.75f, nullptr, false},
      {"end below the start goes to the start", "Edit2", "10", kTab, 20, 20, nullptr, false},
      {"end beyond the recording", "Edit2", "700", kTab, 20, 600, nullptr, false},
      {"start beyond the end", "Edit1", "650", kTab, 600, 600, nullptr, false},
      {"start", "Edit1", "5.5", kEnter, 5.5f, 600, nullptr, true},
      {"letters, Tab", "Edit1", "abc", kTab, 20, 600, "'abc' is not a valid floating point value",
       false},
      {"letters, Enter", "Edit2", "4x5", kEnter, 20, 600,
       "'4x5' is not a valid floating point value", false},
      {"other decimal separator, OK", "Edit2", "45,5", kOk, 20, 600,
       "'45,5' is not a valid floating point value", false},
      {"empty, OK", "Edit2", "", kOk, 20, 600, "'' is not a valid floating point value", false},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a start of 20 s, an end of 600 s and no message boxes.
    boxes.boxes.clear();
    data.view.TimeStart = 20.0f;
    data.view.TimeEnd = 600.0f;
    auto form = Dialog();
    form->show();
    form->activateWindow();
    // The window must be active for the typed keys and the Tab focus change to reach the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* edit = Find<QLineEdit>(form.get(), c.field);
    edit->setFocus();
    // Selecting all and pressing Delete empties the field the way a user would.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, c.keys);
    // Typing alone changes nothing.
    EXPECT_EQ(data.view.TimeStart, 20.0f);
    EXPECT_EQ(data.view.TimeEnd, 600.0f);
    EXPECT_TRUE(boxes.boxes.empty());
    // Tab only leaves the field. Enter and OK also close the dialog, but only when the text is
    // valid.
    if (c.finish == kTab)
      QTest::keyClick(edit, Qt::Key_Tab);
    else if (c.finish == kEnter)
      QTest::keyClick(edit, Qt::Key_Return);
    else
      QTest::mouseClick(Find<QPushButton>(form.get(), "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(data.view.TimeStart, c.start);
    EXPECT_EQ(data.view.TimeEnd, c.end);
    EXPECT_EQ(!form->isVisible(), c.closed);
    // A refused text gives one error box, keeps both times and leaves the dialog open.
    if (c.error) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].body, c.error);
      EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
      // The text stays to be corrected.
      EXPECT_EQ(edit->text(), QString::fromUtf8(c.keys));
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
    }
  }
}

// A text refused and still there: each OK says it again and keeps the dialog open.
TEST_F(TimeSetTest, OkWithATextThatIsNoNumberSaysItEachTime) {
  auto form = Dialog();
  form->show();
  auto* ok = Find<QPushButton>(form.get(), "BitBtn1");
  Find<QLineEdit>(form.get(), "Edit1")->setText("1..2");
  // The refused text is still in the field, so each OK shows the box again and the dialog stays
  // open: two clicks give two boxes.
  ok->click();
  ok->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(data.view.TimeStart, 0.0f);
  Find<QLineEdit>(form.get(), "Edit1")->setText("1.2");
  // Once the text is a number, OK applies it and closes the dialog.
  ok->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(data.view.TimeStart, 1.2f);
}

}  // namespace
}  // namespace orv
