// The measurement cursor in the main window: opening and closing its window, moving the line
// with the buttons, the arrow keys and the mouse, and the readout that follows it.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <fstream>

#include "analysis/tmovecursor.h"
#include "app/tmainform.h"
#include "base/picture.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"

namespace orv {
namespace {

using test::Find;

class MainFormCursorTest : public test::ProgramFixture {
 protected:
  // A window with a recording of more samples than the plot has columns, so that every
  // column holds a value: engine speed i / 2 at sample i.
  std::unique_ptr<TMainForm> OpenWithRecording() { return MainFormWithRecording(4000); }

  static QFrame* Line(const TMainForm& form) {
    return Find<QFrame>(const_cast<TMainForm*>(&form), "MainCursor");
  }
  static int Scroll(TMainForm& form) {
    return Find<QScrollArea>(&form, "ScrollBox1")->horizontalScrollBar()->value();
  }
  static QString Time(const TMainForm& form) {
    return Find<QLineEdit>(form.CursorWindow(), "TimeEdit")->text();
  }
  static QString Value(const TMainForm& form) {
    return Find<QLineEdit>(form.CursorWindow(), "MaskEdit1")->text();
  }
  // What the chart draws for channel 0 in `column`.
  static QString Drawn(const TMainForm& form, int column) {
    const float v = form.recorded().view.DatMassiv[0][static_cast<std::size_t>(column)];
    return QString::fromStdString(FormatPicture(v, "#####0.0#;;0"));
  }
  static void Click(TMainForm& form, const char* button) {
    Find<QToolButton>(form.CursorWindow(), button)->click();
  }
  static bool Key(TMainForm& form, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(Find<QWidget>(&form, "ScrollBox1"), &event);
    return event.isAccepted();
  }
  // Writes a recording of `samples` samples 50 ms apart, engine speed `base` + i / 2 at sample
  // i, and opens it.
  void OpenAnother(TMainForm& form, const char* name, int samples, int base) {
    test::DatFixture f;
    f.sampleCount = samples;
    f.durationMs = static_cast<std::uint32_t>(samples) * 50;
    f.samples.clear();
    for (int i = 0; i < samples; ++i) {
      f.samples.push_back(static_cast<std::uint16_t>(2 * base + 2 * i));
      f.samples.push_back(static_cast<std::uint16_t>(i % 70));
    }
    f.graphSet.Select = {1, 1};
    f.graphSet.Axis = {1, 0};
    const auto path = workDir.path() / name;
    std::ofstream out(path, std::ios::binary);
    const auto bytes = f.Build();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    dialogs.openAnswers = {path};
    form.FileOpenMenuClick();
  }
  // The cursor window shows the time of the column under the line, column x seconds per pixel
  // + the window's start, and what the chart draws in that column, nothing where it draws
  // nothing.
  static void ExpectReadsItsColumn(const TMainForm& form) {
    const int column = Line(form)->x() - form.chart().PlotLeft;
    const int columns = form.chart().PlotRight - form.chart().PlotLeft;
    ASSERT_GE(column, 0);
    ASSERT_LT(column, columns);
    const RecordedView& v = form.recorded().view;
    const float perPixel = (v.TimeEnd - v.TimeStart) / static_cast<float>(columns);
    const double time = static_cast<double>(column) * perPixel + v.TimeStart;
    EXPECT_EQ(Time(form), QString::fromStdString(FormatPicture(time, "####0.0#")));
    const auto& cells = v.DatMassiv[0];
    const bool drawn = static_cast<std::size_t>(column) < cells.size() &&
                       cells[static_cast<std::size_t>(column)] != kNoValue;
    EXPECT_EQ(Value(form), drawn ? Drawn(form, column) : QString());
  }
  static void Mouse(TMainForm& form, QEvent::Type type, int x) {
    QWidget* image = Find<QWidget>(&form, "Image1");
    const QPointF at(x, 100);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, image->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(image, &event);
  }
};

TEST_F(MainFormCursorTest, F10OpensTheWindowAndTheButtonsMoveTheLine) {
  auto form = OpenWithRecording();
  Find<QAction>(form.get(), "GraphCursorMenu")->trigger();
  ASSERT_NE(form->CursorWindow(), nullptr);
  EXPECT_TRUE(form->CursorWindow()->isVisible());
  EXPECT_EQ(form->CursorWindow()->windowTitle(), "Cursor");
  EXPECT_TRUE(Find<QToolButton>(form.get(), "CursorButton")->isChecked());
  const int left = form->chart().PlotLeft;
  EXPECT_TRUE(Line(*form)->isVisible());
  EXPECT_EQ(Line(*form)->x(), left);
  EXPECT_EQ(Line(*form)->y(), 22);
  EXPECT_EQ(Line(*form)->height(), form->chart().Baseline - 22 + 10);
  EXPECT_EQ(Time(*form), "0.0");
  EXPECT_EQ(Value(*form), Drawn(*form, 0));

  Click(*form, "MCursBtnR20");
  EXPECT_EQ(Line(*form)->x(), left + 20);
  EXPECT_EQ(Value(*form), Drawn(*form, 20));
  EXPECT_NE(Time(*form), "0.0");
  Click(*form, "MCursBtnL1");
  EXPECT_EQ(Line(*form)->x(), left + 19);
  EXPECT_EQ(Value(*form), Drawn(*form, 19));

  // Past the middle of the visible part the line stays there and the chart scrolls.
  for (int i = 0; i < 40; ++i)
    Click(*form, "MCursBtnR20");
  const int middle = form->chart().BoxClientWidth / 2;
  EXPECT_GT(Scroll(*form), 0);
  EXPECT_EQ(Line(*form)->x() - Scroll(*form), left + middle);
  EXPECT_EQ(Value(*form), Drawn(*form, 19 + 800));
}

TEST_F(MainFormCursorTest, ArrowKeysMoveTheCursorOnlyWhileItsWindowIsOpen) {
  auto form = OpenWithRecording();
  const int left = form->chart().PlotLeft;
  Key(*form, Qt::Key_Right, Qt::NoModifier);
  EXPECT_FALSE(Line(*form)->isVisible());

  form->CursorClickMenu();
  EXPECT_TRUE(form->CursorWindowOpen());
  Key(*form, Qt::Key_Right, Qt::NoModifier);
  EXPECT_EQ(Line(*form)->x(), left + 1);
  // With Ctrl: one pixel, then twenty more.
  Key(*form, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Line(*form)->x(), left + 22);
  EXPECT_EQ(Value(*form), Drawn(*form, 22));
  Key(*form, Qt::Key_Left, Qt::NoModifier);
  EXPECT_EQ(Line(*form)->x(), left + 21);

  form->CursorClickMenu();
  EXPECT_FALSE(form->CursorWindowOpen());
  EXPECT_FALSE(Line(*form)->isVisible());
  Key(*form, Qt::Key_Left, Qt::NoModifier);
  EXPECT_EQ(Line(*form)->x(), left + 21);
}

TEST_F(MainFormCursorTest, ClosingTheWindowReleasesTheButtonAndHidesTheLine) {
  auto form = OpenWithRecording();
  Find<QToolButton>(form.get(), "CursorButton")->click();
  ASSERT_NE(form->CursorWindow(), nullptr);
  form->CursorWindow()->close();
  EXPECT_FALSE(form->CursorWindowOpen());
  EXPECT_EQ(form->CursorWindow(), nullptr);
  EXPECT_FALSE(Find<QToolButton>(form.get(), "CursorButton")->isChecked());
  EXPECT_FALSE(Line(*form)->isVisible());

  // F10 opens it again, with the line at the plot's left edge.
  form->CursorClickMenu();
  ASSERT_NE(form->CursorWindow(), nullptr);
  EXPECT_TRUE(Line(*form)->isVisible());
  EXPECT_EQ(Line(*form)->x(), form->chart().PlotLeft);
}

TEST_F(MainFormCursorTest, MouseDragsTheLineOrPlacesItAfterPointing) {
  auto form = OpenWithRecording();
  form->CursorClickMenu();
  const int left = form->chart().PlotLeft;

  // Far from the line a press does nothing.
  Mouse(*form, QEvent::MouseButtonPress, left + 150);
  Mouse(*form, QEvent::MouseButtonRelease, left + 150);
  EXPECT_EQ(Line(*form)->x(), left);

  // Near it, the line follows the mouse until the button goes up.
  Mouse(*form, QEvent::MouseButtonPress, left + 4);
  Mouse(*form, QEvent::MouseMove, left + 200);
  EXPECT_EQ(Line(*form)->x(), left + 200);
  EXPECT_EQ(Value(*form), Drawn(*form, 200));
  Mouse(*form, QEvent::MouseButtonRelease, left + 200);
  Mouse(*form, QEvent::MouseMove, left + 260);
  EXPECT_EQ(Line(*form)->x(), left + 200);

  auto* put = Find<QToolButton>(form->CursorWindow(), "PutCursorBtn");
  put->click();
  EXPECT_TRUE(put->isChecked());
  Mouse(*form, QEvent::MouseButtonPress, left + 300);
  Mouse(*form, QEvent::MouseButtonRelease, left + 300);
  EXPECT_EQ(Line(*form)->x(), left + 300);
  EXPECT_FALSE(put->isChecked());
  EXPECT_EQ(Value(*form), Drawn(*form, 300));
}

TEST_F(MainFormCursorTest, ResizeAndGraphTypeBringTheLineBackToTheLeftEdge) {
  auto form = OpenWithRecording();
  form->CursorClickMenu();
  for (int i = 0; i < 30; ++i)
    Click(*form, "MCursBtnR20");
  ASSERT_GT(Scroll(*form), 0);

  form->resize(1100, 720);
  EXPECT_EQ(Line(*form)->x(), form->chart().PlotLeft);
  EXPECT_EQ(Scroll(*form), 0);
  EXPECT_EQ(Time(*form), "0.0");

  form->GraphType2MenuClick();
  // The plot fits the window: the line walks to its last column without scrolling.
  for (int i = 0; i < 100; ++i)
    Click(*form, "MCursBtnR20");
  EXPECT_EQ(Scroll(*form), 0);
  EXPECT_EQ(Line(*form)->x(), form->chart().PlotRight - 1);
}

TEST_F(MainFormCursorTest, TimeSelectionNarrowsTheWindowAndTheCursorFollowsAfterOk) {
  auto form = OpenWithRecording();
  Find<QAction>(form.get(), "GraphCursorMenu")->trigger();
  Click(*form, "MCursBtnR20");
  struct Case {
    const char* button;  // how the dialog is left
    float end;           // the window's end afterwards
    bool cursorReset;    // the cursor laid out again on the new window
  };
  // The recording spans 200 s; the end typed is 50 s.
  for (const Case& c : {Case{"BitBtn2", 200.0f, false}, Case{"BitBtn1", 50.0f, true}}) {
    QTimer::singleShot(0, form.get(), [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Time selection");
      Find<QLineEdit>(dialog, "Edit2")->setText("50");
      Find<QPushButton>(dialog, c.button)->click();
    });
    Find<QAction>(form.get(), "GraphSetTimeMenu")->trigger();
    EXPECT_FLOAT_EQ(form->recorded().view.TimeEnd, c.end) << c.button;
    // The chart was recomputed for the window: its last sample lies at the window's end.
    EXPECT_NEAR(form->recorded().view.LastSample * 0.05, c.end, 0.1) << c.button;
    EXPECT_EQ(Line(*form)->x() == form->chart().PlotLeft, c.cursorReset) << c.button;
    EXPECT_EQ(Value(*form), Drawn(*form, Line(*form)->x() - form->chart().PlotLeft)) << c.button;
  }
}

// After each of these moves the window reads the column under the line.
TEST_F(MainFormCursorTest, TheReadoutIsThatOfTheColumnUnderTheLine) {
  auto form = OpenWithRecording();
  form->CursorClickMenu();
  const int left = form->chart().PlotLeft;
  {
    SCOPED_TRACE("time selection left by its close box");
    Click(*form, "MCursBtnR20");
    QTimer::singleShot(0, form.get(), [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      Find<QLineEdit>(dialog, "Edit1")->setText("37.3");
      dialog->close();
    });
    Find<QAction>(form.get(), "GraphSetTimeMenu")->trigger();
    EXPECT_NE(form->recorded().view.TimeStart, 0.0f);
    EXPECT_EQ(Line(*form)->x(), left + 20);  // the line stays where it was
    ExpectReadsItsColumn(*form);
  }
  {
    SCOPED_TRACE("window shift");
    Click(*form, "MCursBtnR20");
    Click(*form, "MCursorWinL");
    ExpectReadsItsColumn(*form);
    Click(*form, "MCursBtnR20");
    Click(*form, "MCursorWinR");
    ExpectReadsItsColumn(*form);
  }
  {
    SCOPED_TRACE("right end of the plot");
    for (int i = 0; i < 200; ++i)
      Click(*form, "MCursBtnR20");
    EXPECT_EQ(Line(*form)->x(), form->chart().PlotRight - 1);
    ExpectReadsItsColumn(*form);
  }
  {
    SCOPED_TRACE("another recording");
    OpenAnother(*form, "other.dat", 3000, 5000);
    EXPECT_EQ(Line(*form)->x(), form->chart().PlotLeft);
    ExpectReadsItsColumn(*form);
  }
  {
    SCOPED_TRACE("an empty recording");
    for (int i = 0; i < 5; ++i)
      Click(*form, "MCursBtnR20");
    OpenAnother(*form, "empty.dat", 0, 0);
    ASSERT_TRUE(form->DataLoaded());
    EXPECT_EQ(Time(*form), "0.0");
    EXPECT_EQ(Value(*form), "");
  }
}

// In a scrolled extended chart the dragged line stays under the pointer, move after move.
TEST_F(MainFormCursorTest, TheDraggedLineFollowsThePointerInAScrolledChart) {
  auto form = OpenWithRecording();
  form->CursorClickMenu();
  for (int i = 0; i < 40; ++i)
    Click(*form, "MCursBtnR20");
  const int scroll = Scroll(*form);
  ASSERT_GT(scroll, 0);
  // The pointer's place in the visible part; the image x adds the scroll position of the
  // moment, as the mouse events have it.
  const int start = Line(*form)->x() - scroll;
  Mouse(*form, QEvent::MouseButtonPress, start + Scroll(*form) + 1);
  for (int dx = 8; dx <= 72; dx += 8) {
    Mouse(*form, QEvent::MouseMove, start + dx + Scroll(*form));
    EXPECT_EQ(Scroll(*form), scroll);
    EXPECT_EQ(Line(*form)->x() - Scroll(*form), start + dx);
  }
  Mouse(*form, QEvent::MouseButtonRelease, start + 72 + Scroll(*form));
  ExpectReadsItsColumn(*form);
}

}  // namespace
}  // namespace orv
