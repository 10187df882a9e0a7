#pragma once
// The measurement window: loads the parameter list of the connected ECU, programs its sampling
// slots, polls one sample per timer tick, keeps the latest samples in a rolling buffer and
// records into a temporary file between "Start" and "Stop". Saving a recording or the buffer
// writes a data log file; a recording also gets a ".sav" copy beside it. The live view, a tool
// window beside this one, shows every sample taken.
//
// The main window creates it, shows it modally with exec() and destroys it afterwards.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "measure/datalogfile.h"
#include "measure/logginghealth.h"
#include "measure/measurerun.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace orv {

class Session;
class TViewDatForm;
struct DataLogInfoSource;

class TBlockDataForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBlockDataForm(Session& program, QWidget* parent = nullptr);
  ~TBlockDataForm() override;

  // Opens the graph setup for the measurement's graph set, modally. The main window sets it;
  // while it is empty the "Setup" button only lays the live view out again.
  std::function<void()> openGraphSetup;

  // Places the window, loads the parameter list, sets the channels up, opens the live view and
  // starts the timer. Runs when the window is shown.
  void FormShow();
  // One sample from the ECU and what follows from it. Nothing while the "cannot transfer" box
  // is open.
  void DataTimerTick();
  // "Start" (key G): the samples go to the temporary file from now on.
  void DataStartClick();
  // "Stop" (key S): ends the recording and asks where to save it.
  void DataStopClick();
  // "Buffer" (key B): saves the latest samples of the live buffer as a data log file.
  void SaveBuf();
  // "Graphic view <V>": list or moving graph in the live view.
  void CheckBox1Click();
  // "Setup": the graph setup, then the live view lays itself out again.
  void SetGraphBtnClick();
  // The window's keys, seen before its controls: Esc, G, S, V, B. True when the key was used.
  bool KeyDown(int key);

  QTimer* DataTimer() const { return dataTimer_; }
  // Null until the parameter list was loaded.
  const MeasureRun* Run() const { return run_.get(); }
  TViewDatForm* LiveView() const { return view_; }
  // The text of status bar panel 0, 1 or 2 (how well the measurement keeps up).
  QString StatusText(int panel) const;

  // Every way of closing (button, Esc, title bar, the live view) ends here.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void SetCaptions();
  void CloseForm();
  // Sends the channel setup and enables or disables the controls by its outcome.
  void SetChan();
  void ApplyChannelState(bool ready);
  void MakeRun();
  // A live view opening at the first start's spot goes beside this window instead of over its
  // buttons; a spot the user chose is kept.
  void PlaceLiveView();
  void ShowTick(MeasureRun::Tick tick);
  void ShowNumber(QLineEdit* edit, double value);
  void ShowLiveButtons();
  // After the recording has ended: the save dialog, the data log file from the temporary file
  // and its ".sav" copy. A cancelled dialog asks before it discards the recording; No brings
  // the dialog back.
  void FinishRecording();
  // Whether the user lets the ended recording go; a recording without samples goes unasked.
  bool DiscardConfirmed();
  // A recording the tick ended (time limit, full disk) is saved right after the tick, not in
  // it: a timer does not fire again while its own handler waits in the save dialog, and the
  // ticks go on feeding the live view and the live buffer during the save. `failed` first
  // reports the file the disk took no more of.
  void FinishRecordingAfterTick(bool failed);
  // The save dialog with the proposed name (by the naming setting, dated `when`, else now); the
  // chosen name with ".dat" when it has none.
  std::optional<std::filesystem::path> AskSaveName(std::string_view title = {},
                                                   const LocalDateTime* when = nullptr);
  // A recording the program did not end (it crashed, was killed, lost its power) is offered for
  // saving with the save dialog; declining keeps it until the next Start. The ECU's own fields
  // are asked only when `ecuAnswers`, else left empty.
  void OfferInterruptedRecording(bool ecuAnswers);
  std::filesystem::path TempFilePath() const;
  DataLogInfoSource InfoSource(double elapsedSeconds) const;
  // Copies the saved data file to "<name>.sav"; a failure is reported.
  bool WriteSavCopy(const std::filesystem::path& dataFile);
  // After the graph setup: a reloaded list may have other channels.
  void TakeChangedChannels();
  void BeginSave() { saving_ = true; }
  // Ends the save and performs a close that came while it ran.
  void EndSave();

  Session& program_;
  std::unique_ptr<MeasureRun> run_;
  TViewDatForm* view_ = nullptr;  // a child tool window; freed when the window closes

  bool noCommunication_ = false;
  bool openFailed_ = false;
  bool shown_ = false;
  bool closing_ = false;
  // A save dialog or its writing is running; a close asked for meanwhile waits for its end.
  bool saving_ = false;
  bool saveDue_ = false;  // a recording ended by a tick waits for its save dialog
  bool closeRequested_ = false;
  bool viewRaised_ = false;

  QTimer* dataTimer_ = nullptr;
  QLineEdit* ecuTime_ = nullptr;  // MaskEdit16
  QToolButton* dataStart_ = nullptr;
  QToolButton* dataStop_ = nullptr;
  QButtonGroup* writeGroup_ = nullptr;
  QToolButton* dataBuf_ = nullptr;
  QLineEdit* inputTime_ = nullptr;
  QLineEdit* bytes_ = nullptr;
  QCheckBox* graphView_ = nullptr;  // CheckBox1
  QPushButton* setGraph_ = nullptr;
  QPushButton* close_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* panel0_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  std::optional<LoggingHealth> health_;
  // What the ECU told about itself at Start, refreshed by the save with what it still answers.
  EcuSnapshot recordingEcu_;
};

}  // namespace orv
