#pragma once
// The time selection dialog: the chart's time window set with two fields and two scroll bars
// over an overview of one channel across the whole recording. The rules live in TimeSelection
// and ReadOverview; this window shows their state on the controls and passes the edits on.

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "analysis/recordeddata.h"
#include "analysis/timeselection.h"
#include "base/services.h"

class QButtonGroup;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace orv {

class ImageControl;

class TTimeSet : public QDialog {
  Q_OBJECT
 public:
  // Edits data.view.TimeStart and TimeEnd of the opened recording. `rememberedChannel` is the
  // overview channel chosen last, kept by the caller for the whole program run. A typed time
  // that is no number is said through `boxes`.
  TTimeSet(RecordedData& data, int& rememberedChannel, MessageBoxes& boxes,
           QWidget* parent = nullptr);
  ~TTimeSet() override;

  // Handlers. A field's text is checked when it is left, on Enter and on OK, never while it
  // is typed: a partly typed end may well lie below the start.
  void FormCreate();
  void ChangeDatStart();
  void ChangeDatStop();
  void TrackMovL();
  void TrackMovR();
  void ChanSelect(int item);
  void OKClick();
  void CancelClick();

 protected:
  // Esc is the Cancel button; Enter is OK.
  void keyPressEvent(QKeyEvent* event) override;
  // The close box keeps the times, and a number still being typed in a field with them.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void FillChannelList();
  // The model's markers and scroll positions onto the controls, without their signals.
  void ShowMarkers();
  void ShowStartText();
  void ShowEndText();
  // Checks a field's text and applies it; false, after saying so, when it is no number. The
  // same refused text is said once until it is edited or OK is pressed again.
  bool CheckField(QLineEdit* edit, bool start);

  RecordedData& data_;
  int& remembered_;
  MessageBoxes& boxes_;
  // The text last refused in each field and said, none while there is none.
  std::optional<QString> refusedStart_;
  std::optional<QString> refusedEnd_;
  TimeSelection selection_;
  char separator_;
  std::vector<int> listChannels_;  // the channel of each list item

  ImageControl* imageTime_ = nullptr;
  QFrame* bevel1_ = nullptr;
  QFrame* timeLineL_ = nullptr;
  QFrame* timeLineR_ = nullptr;
  QScrollBar* scrollBar1_ = nullptr;
  QScrollBar* scrollBar2_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label4_ = nullptr;
  QGroupBox* radioGroup1_ = nullptr;
  QButtonGroup* radioItems_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
  QPushButton* bitBtn2_ = nullptr;
};

}  // namespace orv
