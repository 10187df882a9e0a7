#pragma once
// The errors window: the ECU's active or stored errors with their probable reasons, re-read
// once a second until the user starts working with the list, and the buttons that clear the
// ticked errors or all of them.

#include <QDialog>
#include <QTimer>
#include <vector>

#include "ecu/errormemory.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

namespace orv {

class Session;

class TErrorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TErrorForm(Session& program, QWidget* parent = nullptr);

  // Captions, the parameter list with the error descriptions, and the first reading.
  // Runs when the window is shown.
  void FormShow();
  // Reads the error memory of the chosen tab and rebuilds the list.
  void ReloadClick();
  // InfoTimer: without a parameter list, tells the user and closes; else reads again.
  void TimerTick();
  // The user clicked the list or the reason: show the reason and hold the list still.
  void ClickErr();
  void ReStartReadClick();
  void ClearErrorClick();
  void ClearAllClick();
  void TabSet1Click();
  // Empties the reason and the list and paints them at once.
  void ClearErrorWin();

  // The error number kept for each line of the list, top to bottom.
  std::vector<int> EntryNumbers() const;
  const ErrorRefresh& Refresh() const { return refresh_; }
  const QTimer& Timer() const { return InfoTimer; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseWin();
  void SetCaptions();
  void ApplyRefresh();
  // The reason line from its start, the whole of it in the tool tip.
  void ShowReason(const QString& reason);
  ErrorView View() const;
  std::vector<bool> Ticked() const;

  Session& program_;
  ErrorRefresh refresh_;
  std::vector<ErrorEntry> entries_;  // aligned with the lines of ErrorList
  bool shown_ = false;
  bool closed_ = false;

  QTimer InfoTimer;
  QLabel* Label1 = nullptr;
  QLineEdit* ErrorReasonEd = nullptr;
  QListWidget* ErrorList = nullptr;
  QLabel* NoErrorsLabel = nullptr;  // over the list when a whole reading found none
  QTabBar* TabSet1 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* ReStartRead = nullptr;
  QPushButton* OKError = nullptr;
};

}  // namespace orv
