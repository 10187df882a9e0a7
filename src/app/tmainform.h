#pragma once
// The main window: menu, tool bar and the chart area. It owns the program-wide state for the
// life of the process and opens every other window.

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chartlayout.h"
#include "analysis/recordeddata.h"
#include "app/program.h"
#include "ui/ownedwindow_qt.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace orv {

class ChartPeaks;
class ImageControl;
class LinkLostWindows;
class TMoveCursor;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Runs the creation steps: the start-up pause, captions, records, folders and settings.
  explicit TMainForm(Program& program, QWidget* parent = nullptr);
  ~TMainForm() override;

  Program& program() { return program_; }
  // The opened recording and where its chart lies on the screen.
  const RecordedData& recorded() const { return recorded_; }
  const ChartLayout& chart() const { return chart_; }
  bool DataLoaded() const { return dataLoaded_; }

  // Enables or disables the nine ECU commands together.
  void MenuKeysOnOff(bool on);
  // Applies the stored port choice: the server, the port search, or a named port.
  void SelectCOMPort();
  // Sets the communication server up (the port choice "Network"), or takes it down.
  void InitRemoteServer();
  void FreeRemoteServer();

  bool TooSmall() const { return tooSmall_; }
  ChartPeaks& Peaks() { return *peaks_; }
  bool CursorWindowOpen() const { return cursorWindowOpen_; }
  // The open cursor window, or none.
  TMoveCursor* CursorWindow() const;
  // After the time window or the chart's layout changed: an open cursor window returns its
  // line to the plot's left edge and shows the values there.
  void CursorFormRedraw();

  // Command handlers.
  void FileExit();
  void BlockDataClick();
  void BlockInformClick();
  void BlockErrorMenuClick();
  void SetInstrClick();
  void BlockSetInputMenuClick();
  void BlockSetEngineMenuClick();
  void BlockShowLoadProfile3DClick();
  void MakeReport();
  void FileOpenMenuClick();
  // Opens a data log file as the open command does, with its messages (the command line's file).
  void OpenDataFile(const std::filesystem::path& file);
  // The files a later start of the program handed over: the window comes to the front and opens
  // the file as the open command does, once no dialog of the program is open.
  void TakeHandover(const std::vector<std::string>& files);
  void FileRenameMenuClick();
  void FileTxtMakeMenuClick();
  void PrintGraph();
  void GraphSetMenuClick();
  void SetGraphClick();
  void TimeSetClick();
  void PreviewClick();
  void FileParamMenuClick();
  void PrintSetupClick();
  void SetkaClick();
  void ChangeColorClick();
  // Switches the peak bands of the chart on or off.
  void PeaksClick();
  void CursorClick();
  void CursorClickMenu();
  void ChangeGraphType();
  void GraphType1MenuClick();
  void GraphType2MenuClick();
  void HelpHelpMenuClick();
  void SpeedButton17Click();
  void HelpAboutMenuClick();
  void FormResize();
  // Paints the chart of the open recording onto the screen bitmap.
  void RedrawGraph();
  // The key preview; true when the key was consumed.
  bool AnyKeyDown(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A data log file dropped on the window opens as the open command opens it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void CloseWin();

  // Building the controls (tmainform_layout.cpp).
  void BuildToolBar();
  void BuildMenu();
  void BuildWorkArea();
  void ApplyCaptions();
  QToolButton* AddToolButton(const char* name, const QString& face, int width);
  QAction* AddMenuItem(QMenu* menu, const char* name, const QKeySequence& shortcut,
                       void (TMainForm::*handler)());
  void SetControlEnabled(std::string_view name, bool on);

  // The chart (tmainform_chart.cpp).
  void LayoutChart();
  void RecomputeAndRedraw();
  void ShowOpenedRecording();
  void OpenHandedFile();

  // The cursor (tmainform_cursor.cpp).
  void CursorWindowClosed();
  void CursorFormPaint();
  // The mouse on the chart image steers an open cursor window; never consumes the event.
  void CursorMouse(const QEvent& event);

  Program& program_;
  bool dataLoaded_ = false;  // a data log file is open
  std::string openFile_;     // its full path while one is open
  RecordedData recorded_;
  ChartLayout chart_;
  std::unique_ptr<LinkLostWindows> linkLost_;
  ChartPeaks* peaks_ = nullptr;  // child object
  // The instrument last chosen for calibration, kept for the program run.
  int instrumentIndex_ = 0;
  // The channel the time selection's overview showed last, kept for the program run.
  int overviewChannel_ = 0;
  bool tooSmall_ = false;
  bool cursorWindowOpen_ = false;
  // It reads recorded_ and chart_: declared after them, it is deleted before them.
  OwnedWindow<TMoveCursor> cursorWindow_;
  bool shownOnce_ = false;
  bool closed_ = false;
  // A file a later start handed over, waiting for the open dialog to close.
  std::optional<std::filesystem::path> handedFile_;

  QToolBar* toolBar_ = nullptr;
  QToolButton* gridButton_ = nullptr;    // SpeedButton7
  QToolButton* colorButton_ = nullptr;   // SpeedButton13
  QToolButton* cursorButton_ = nullptr;  // CursorButton
  QComboBox* graphTypeBox_ = nullptr;
  QAction* gridMenu_ = nullptr;   // GraphSetkaMenu
  QAction* colorMenu_ = nullptr;  // GraphColorMenu
  QAction* peaksMenu_ = nullptr;  // GraphPeaksMenu
  QAction* graphType1Menu_ = nullptr;
  QAction* graphType2Menu_ = nullptr;
  QActionGroup* graphTypeGroup_ = nullptr;
  QWidget* work_ = nullptr;  // the client area below the tool bar
  QScrollArea* scrollBox_ = nullptr;
  QWidget* scrollContent_ = nullptr;
  ImageControl* image1_ = nullptr;
  QLabel* image2_ = nullptr;
  QFrame* mainCursor_ = nullptr;
  QLabel* warningLabel_ = nullptr;
};

}  // namespace orv
