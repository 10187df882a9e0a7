// The cursor window on a small chart of its own: its controls, the keys it previews and the
// window shift.

#include "analysis/tmovecursor.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/gui_fixture.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

using test::Find;

// Builds numbered control names such as Shape1 or MaskEdit3.
QString Name(const char* prefix, int number) {
  return QString::fromLatin1(prefix) + QString::number(number);
}

// A chart of 960 columns (channel 0 shows j in column j) in a scroll box 500 pixels wide.
class MoveCursorTest : public test::ProgramFixture {
 protected:
  // The plot spans columns 40 to 1000, 960 columns for a 9.6 s window of a 96 s recording, so each
  // column is 0.01 s; the line frame is the cursor, starting at the plot's left edge.
  MoveCursorTest() {
    host.resize(520, 320);
    box = new QScrollArea(&host);
    box->setFrameShape(QFrame::NoFrame);
    // With no vertical bar and no frame, the viewport keeps the full 500 pixels that
    // BoxClientWidth copies.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setGeometry(0, 0, 500, 300);
    auto* content = new QWidget;
    content->resize(1020, 280);
    box->setWidget(content);
    image = new QWidget(content);
    image->setGeometry(0, 0, 1020, 280);
    line = new QFrame(content);
    line->setGeometry(40, 22, 2, 200);
    host.show();

    chart.PlotLeft = 40;
    chart.PlotRight = 1000;
    chart.BoxClientWidth = box->viewport()->width();
    chart.Baseline = 210;
    data.header.ChannelCount = 2;
    data.header.Duration = 96.0;
    // Only channel 0 is drawn; channel 1 is recorded but not drawn, and all its cells hold
    // kNoValue.
    data.header.GraphSet.Select = {1, 0};
    data.view.TimeEnd = 9.6f;
    for (auto& cells : data.view.DatMassiv)
      cells.assign(kMaxPlotColumns, kNoValue);
    for (int j = 0; j < 960; ++j)
      data.view.DatMassiv[0][static_cast<std::size_t>(j)] = static_cast<float>(j);
    // The window gets the chart, the scroll box, its image and the line to move; tests drive it
    // through its named child controls.
    window = new TMoveCursor(*program, data, chart, box, image, line, &host);
    window->show();
  }

  QWidget host;
  QScrollArea* box = nullptr;
  QWidget* image = nullptr;
  QFrame* line = nullptr;
  ChartLayout chart;
  RecordedData data;
  TMoveCursor* window = nullptr;
};

TEST_F(MoveCursorTest, ControlsCarryTheirNamesAndHints) {
  // A tool window of the main window: above it, below the program's dialogs.
  EXPECT_EQ(window->windowType(), Qt::Tool);
  EXPECT_EQ(window->parentWidget(), &host);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(Find<QLabel>(window, "Label1")->text(), "sec");
  EXPECT_EQ(Find<QLabel>(window, "Label2")->text(), "log-time");
  EXPECT_TRUE(Find<QLineEdit>(window, "TimeEdit")->isReadOnly());
  const std::pair<const char*, const char*> hints[] = {
      {"MCursBtnR1", "The Cursor to the right on 1"},
      {"MCursBtnL1", "The Cursor to the left on 1"},
      {"MCursBtnR20", "The Cursor to the right on 20"},
      {"MCursBtnL20", "The Cursor to the left on 20"},
      {"MCursorWinR", "Displace view window to the right"},
      {"MCursorWinL", "Displace view window to the left"},
      {"PutCursorBtn", "Set cursor to point"}};
  for (const auto& [name, hint] : hints)
    EXPECT_EQ(Find<QToolButton>(window, name)->toolTip(), hint) << name;
  // Only the frame's presence is looked up.
  Find<QFrame>(window, "Bevel1");
  // Rows of the recording's two channels are shown, the others hidden; the channel that is
  // not drawn shows no value.
  for (int i = 1; i <= 15; ++i) {
    SCOPED_TRACE(i);
    const bool row = i <= 2;
    EXPECT_EQ(Find<QFrame>(window, Name("Shape", i).toLatin1())->isVisible(), row);
    EXPECT_EQ(Find<QLineEdit>(window, Name("MaskEdit", i).toLatin1())->isVisible(), row);
    EXPECT_EQ(Find<QLabel>(window, Name("Label", i + 2).toLatin1())->isVisible(), row);
  }
  // At column 0 channel 0 holds 0; channel 1, not drawn, shows nothing.
  EXPECT_EQ(Find<QLineEdit>(window, "MaskEdit1")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>(window, "MaskEdit2")->text(), "");
}

TEST_F(MoveCursorTest, ArrowKeysWorkWhicheverControlHasTheFocus) {
  auto* time = Find<QLineEdit>(window, "TimeEdit");
  // Sent to the read-only time field, Ctrl+Right still moves the cursor, here to column 21, whose
  // value is 21.
  QTest::keyClick(time, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(line->x(), 40 + 21);
  EXPECT_EQ(Find<QLineEdit>(window, "MaskEdit1")->text(), "21.0");
  // A plain Left sent to a button steps back one column, to 20 x 0.01 = 0.2 s.
  QTest::keyClick(Find<QToolButton>(window, "MCursBtnR1"), Qt::Key_Left);
  EXPECT_EQ(line->x(), 40 + 20);
  EXPECT_EQ(time->text(), "0.2");
}

TEST_F(MoveCursorTest, WindowShiftMovesTheTimeWindowAndAsksForARedraw) {
  QSignalSpy shifted(window, &TMoveCursor::windowShifted);
  // Twenty columns right puts the line at 40 + 20.
  Find<QToolButton>(window, "MCursBtnR20")->click();
  ASSERT_EQ(line->x(), 60);

  // A right shift moves the window by its full width of 9.6 s and puts the cursor back at the
  // plot's left edge.
  Find<QToolButton>(window, "MCursorWinR")->click();
  EXPECT_FLOAT_EQ(data.view.TimeStart, 9.6f);
  EXPECT_FLOAT_EQ(data.view.TimeEnd, 19.2f);
  EXPECT_EQ(shifted.count(), 1);
  EXPECT_EQ(line->x(), 40);
  EXPECT_EQ(Find<QLineEdit>(window, "TimeEdit")->text(), "9.6");

  Find<QToolButton>(window, "MCursorWinL")->click();
  // The second left shift finds the start already at 0 and keeps it there, yet each click still
  // emits windowShifted, three in all.
  Find<QToolButton>(window, "MCursorWinL")->click();
  EXPECT_EQ(data.view.TimeStart, 0.0f);
  EXPECT_FLOAT_EQ(data.view.TimeEnd, 9.6f);
  EXPECT_EQ(shifted.count(), 3);
}

TEST_F(MoveCursorTest, ClosingHidesTheLineAndSaysSo) {
  QSignalSpy closed(window, &TMoveCursor::closed);
  window->close();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(line->isVisible());
}

// A name is shown whole with its unit, the window widening for it; only a name too long for
// the widest window loses its middle, and its tooltip still holds it all.
TEST_F(MoveCursorTest, NamesAreShownWholeWithTheirUnits) {
  struct Case {
    const char* name;
    const char* metric;
    const char* american;
    int units;
    const char* shown;  // nullptr: elided
  };
  const Case cases[] = {
      {"Engine speed", "rpm", "rpm", kUnitsMetric, "Engine speed [rpm]"},
      {"Accelerator pedal position", "%", "%", kUnitsMetric, "Accelerator pedal position [%]"},
      {"Coolant temperature",
       "\xB0"
       "C",
       "\xB0"
       "F",
       kUnitsAmerican, "Coolant temperature [\u00B0F]"},
      {"Counter", "", "", kUnitsMetric, "Counter"},
      {"A channel name far longer than any cursor window could ever hold in one line", "bar", "psi",
       kUnitsMetric, nullptr},
  };
  auto* label = Find<QLabel>(window, "Label3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.header.Channels[0].Name = c.name;
    data.header.Channels[0].MetricUnit = c.metric;
    data.header.Channels[0].AmericanUnit = c.american;
    // The units setting picks the metric or American unit for the brackets; the degree sign is
    // given in Latin-1 and expected as a Unicode character.
    program->settings.units = c.units;
    // FormRedraw rebuilds the labels from the changed header and settings.
    window->FormRedraw();
    // The expected tooltip, needed only by the elided case, whose metric unit is bar.
    const QString whole =
        QString::fromLatin1(c.name) + (c.metric[0] != '\0' ? QString(" [bar]") : QString());
    if (c.shown) {
      EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
      // The text must fit its label and the label the window, which widens as needed.
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
      EXPECT_LE(label->geometry().right(), window->width());
    } else {
      EXPECT_EQ(label->toolTip(), whole);
      EXPECT_TRUE(label->text().startsWith("A channel"));
      EXPECT_TRUE(label->text().endsWith("[bar]"));
      EXPECT_TRUE(label->text().contains(QChar(0x2026)));
      // Even with the longest name the window stays at most 420 pixels wide.
      EXPECT_LE(window->width(), 420);
    }
  }
}

}  // namespace
}  // namespace orv
