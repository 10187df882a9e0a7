/*
 * Holds each text of the message catalogue in a constant table whose row number equals its key, so
 * a look-up is a single index after a range check. Compile-time checks stop the build when the
 * table and the key enumeration disagree in count or order. A few runs of consecutive keys are
 * also listed as arrays: MsgArraySize and MsgItem address them by their first key and an index.
 * MsgWide and MsgFormat start from the same look-up and hand the text on for conversion or for
 * filling in its placeholders.
 */
#include "common/catalogue.h"

// The message catalogue's texts in key order, the checks that keep them so, and the look-ups and
// formatting of a text.

#include <cstddef>
#include <iterator>

#include "base/cp1252.h"

namespace orv {
namespace {

// A key paired with its text. The key is read only by the compile-time order check; look-ups go by
// row number.
struct Entry {
  int key;
  std::string_view text;
};

// Every row names its key, so that the compiler checks below that row i holds the text of key i:
// an entry added to the enumeration but not here (or the other way round) does not build.
// Texts are UTF-8; "\t" is a tab, "\\" a backslash the program shows as such.
constexpr Entry kEntries[] = {
    // Window titles
    {msgTitleMeasurement, "Measurement"},
    {msgTitleErrors, "Errors"},
    {msgTitleInformation, "ECU Data Information"},
    {msgTitleCursor, "Cursor"},
    {msgTitlePageSetup, "Page setup"},
    {msgTitlePreview, "Preview"},
    {msgTitleGraphSetup, "Graphic setup"},
    {msgTitleInputSetup, "Data input parameters"},
    {msgTitleTimeSelection, "Time selection"},
    {msgTitleSetInstruments, "Set Instruments"},
    // Program identity
    {msgAppTitle, "VNA-ORV"},
    {msgProductName, "Quillvane (ORV)"},
    {msgVersionLabel, "Version"},
    // Message box captions and message texts
    {msgErrComm, "Communication error."},
    {msgErrPortOpen, "COM-port open error."},
    {msgErrRead, "Data read error."},
    {msgErrRecord, "Data record error."},
    {msgSaving, "Saving"},
    {msgErrProgram, "Program error."},
    {msgErrGeneric, "Error."},
    {msgErrTransfer, "Fails to transfer data to electronic block."},
    {msgErrLinkLost, "Connection to ECU lost, please check cables and wires!"},
    {msgErrPortUnavailable, "Port COM%d does not exist or is already used."},
    {msgErrNotDataFile, "This is not a file of data!"},
    {msgErrStoreWrite, "Fails to write to file `store`."},
    {msgErrWordStart, "Cannot open Microsoft Word."},
    {msgErrReportOpen, "Cannot open file `Report.doc`."},
    {msgErrReportWrite, "Fails to write to file `Report.doc`."},
    {msgErrNoDefaultList, "There is no file `Default.lst` with parameter list."},
    {msgErrSharedCreate, "Shareable memory creation error."},
    {msgErrSharedConnect, "Shareable memory connection error."},
    {msgErrServerNotStarted, "Communication server not started."},
    {msgCreatedOk, "Created successfully."},
    {msgErrCreateFile, "Failed to create file: "},
    {msgWindowTooSmall, "Window size too small!"},
    {msgListMissingUsingDefault,
     "There is no file `%s` with parameter list. Using parameters from `Default.lst`."},
    {msgNoCommCheckPort,
     "There is no communication with ECU, check COM port number, cables or wires."},
    // Labels, units and formats
    {msgUnlimited, "Unlimited"},
    {msgMinutesFmt, "%d min."},
    {msgRecordedAtFmt, "Recorded at: %.2d.%.2d.%.2d"},
    {msgSeconds, "Seconds"},
    {msgTxtCreated, "Creation data: "},
    {msgTxtInterval, "Interval: "},
    {msgMsUnit, "ms "},
    {msgTxtVersion, "Version: "},
    {msgCodeNo, "Code No: "},
    {msgTxtLogTime, "log-time"},
    {msgTxtRackPos, "srpos="},
    {msgTxtItpZeroPos, "ITP zero_pos="},
    {msgTxtEngineHours, "Engine_hours=("},
    {msgTxtHash, "#"},
    {msgTxtEngineMode, "Engine mode: "},
    {msgTxtLoadProfileRow + 0, "LoadProfile3D_0:"},
    {msgTxtLoadProfileRow + 1, "LoadProfile3D_1:"},
    {msgTxtLoadProfileRow + 2, "LoadProfile3D_2:"},
    {msgTxtLoadProfileRow + 3, "LoadProfile3D_3:"},
    {msgTxtLoadProfileRow + 4, "LoadProfile3D_4:"},
    {msgTxtLoadProfileHeader, "LoadProfile3D_Header:\tbeta\\rpm"},
    // Buttons shared by dialogs
    {msgBtnCancel, "Cancel"},
    {msgBtnClose, "&Close"},
    {msgBtnOk, "OK"},
    // Main window menu captions
    {msgMenuFile, "&File "},
    {msgMenuEcu, "&ECU "},
    {msgMenuGraphic, "&Graphic "},
    {msgMenuOpen, "&Open... "},
    {msgMenuPageSetup, "P&age setup "},
    {msgMenuPrint, "&Print... "},
    {msgMenuPrintSetup, "Print &setup "},
    {msgMenuExit, "E&xit "},
    {msgMenuMeasurement, "&Measurement "},
    {msgMenuInformation, "&Data Information "},
    {msgMenuErrors, "&Errors "},
    {msgMenuReceiveSetup, "Re&ceive Setup "},
    {msgMenuGraphSetup, "&Setup "},
    {msgMenuTimeSelection, "&Time selection "},
    {msgMenuGrid, "&Grid "},
    {msgMenuCursor, "&Cursor "},
    {msgMenuPreview, "&Preview "},
    // Main window tool bar hints
    {msgHintOpen, "File open"},
    {msgHintPrint, "Print"},
    {msgHintPrintSetup, "Printer setup"},
    {msgHintPageSetup, "Page setup"},
    {msgHintMeasurement, "Data receive"},
    {msgHintInformation, "ECU information"},
    {msgHintErrors, "ECU errors"},
    {msgHintInputSetup, "ECU data input setup"},
    {msgHintGraphSetup, "Graphic setup"},
    {msgHintTimeSelection, "Time selection"},
    {msgHintGrid, "Grid"},
    {msgHintCursor, "Cursor"},
    {msgHintHelp, "Help"},
    {msgHintPreview, "Preview"},
    {msgHintExit, "Exit"},
    {msgHintGraphType, "View graphic mode"},
    // Further main window captions
    {msgGraphTypeExtended, "Extended mode"},
    {msgGraphTypeScreenWidth, "On screen width"},
    {msgMenuGraphType, "&Mapping a graphic"},
    {msgMenuRename, "&Rename"},
    {msgDataFileFilter, "Data file"},
    {msgMenuSetInstruments, "Set Instruments"},
    {msgMenuReport, "Re&port"},
    {msgMenuTxtExport, "Create *.txt file"},
    {msgMenuColor, "&Color"},
    {msgMenuEngineSetup, "Engine Setup"},
    {msgMenuHelp, "&Help"},
    {msgMenuHelpHelp, "H&elp"},
    {msgMenuAbout, "&About..."},
    {msgMenuLoadProfile, "3D Loadprofile"},
    // Measurement window, ECU reply errors and live view status
    {msgLblOperationTime, "Operation time"},
    {msgLblSec, "sec"},
    {msgLblStart, "Start"},
    {msgLblStop, "Stop"},
    {msgLblWrite, "Write"},
    {msgLblPassed, "Passed"},
    {msgLblFileSize, "File size"},
    {msgLblKByte, "kByte"},
    {msgChkGraphView, "Graphic view <V>"},
    {msgBtnSetup, "Setup"},
    {msgLblMsSpaced, " ms "},
    {msgReplyChecksum, "Checksum error."},
    {msgReplyIncorrectCommand, "Incorrect command."},
    {msgReplyCanceled, "Command is canceled."},
    {msgReplyPackage, "Package error."},
    {msgReplyUnsync, "Unsynchronization."},
    {msgReplyAccess, "Access restriction."},
    {msgLblBuffer, "Buffer"},
    {msgLblDataLogFile, "Data log file"},
    {msgNoTorqueLimit, "No torque limit"},
    {msgTorqueLimitBy, "Torque limitation by "},
    {msgLblBlockVersion, "Block version: "},
    // ECU errors window
    {msgLblProbableReason, "The probable reason of malfunction"},
    {msgBtnClearSelected, "Clear &selected errors"},
    {msgBtnClearAll, "Clear &all errors"},
    // ECU information window
    {msgLblHighSpeedPartLoad, "High speed and part. load"},
    {msgLblIdleSpeed, "Idle speed"},
    {msgLblPartLoad, "Part. load"},
    {msgLblHighLoad, "High load"},
    {msgLblTotalRunning, "Total engine running"},
    {msgHoursMinutesFmt, "%dh %dm"},
    {msgLblWorkingTimes, "Engine working times"},
    {msgLblOnModes, "on modes"},
    {msgLblSoftwareId, "Software-ID"},
    {msgLblApplicationId, "Application-ID"},
    {msgLblEmpty, ""},
    {msgLblCanNode, "CAN Node #"},
    {msgLblRackZero, "Rack zero position"},
    {msgLblEngineNo, "Engine #"},
    {msgLblVdoCode, "VDO code"},
    {msgNotProgrammed, "Not programmed"},
    {msgLblItpZero, "ITP zero position"},
    // Cursor window
    {msgCursorSec, "sec"},
    {msgCursorLogTime, "log-time"},
    {msgHintCursorRight1, "The Cursor to the right on 1"},
    {msgHintCursorLeft1, "The Cursor to the left on 1"},
    {msgHintCursorRight20, "The Cursor to the right on 20"},
    {msgHintCursorLeft20, "The Cursor to the left on 20"},
    {msgHintViewRight, "Displace view window to the right"},
    {msgHintViewLeft, "Displace view window to the left"},
    {msgHintSetCursor, "Set cursor to point"},
    // Page setup
    {msgLblMargins, "Margines"},
    {msgLblLeft, "Left"},
    {msgLblTop, "Top"},
    {msgLblMm, "mm"},
    // Graphic setup
    {msgColChannelName, "Channel name"},
    {msgColSelect, "Select"},
    {msgColAxis, "Axis"},
    {msgColScale, "Scale"},
    {msgColDispl, "Displ."},
    {msgColColor, "Color"},
    {msgColTitle, "Title"},
    {msgGsMenuFile, "&File"},
    {msgGsMenuOpen, "&Open"},
    {msgGsFileFilter, "Graph set file"},
    {msgGsMenuSave, "&Save"},
    {msgGsOneForAll, "One for all"},
    {msgGsLineStyle, "Line style"},
    {msgLineStyleName + 0, "Solid line"},
    {msgLineStyleName + 1, "Dash line"},
    {msgLineStyleName + 2, "Dot line"},
    {msgLineStyleName + 3, "Dash-Dot line"},
    {msgGsSetDefault, "Set to default"},
    // Data input setup
    {msgInCommPort, "COM-Port selection"},
    {msgInSampleRate, "Sample rate (ms)"},
    {msgInMaxLogTime, "Maximal logging time"},
    {msgInChannelCount, "Number of displayed channels"},
    {msgInChannelLabel + 0, "Channel #1"},
    {msgInChannelLabel + 1, "Channel #2"},
    {msgInChannelLabel + 2, "Channel #3"},
    {msgInChannelLabel + 3, "Channel #4"},
    {msgInChannelLabel + 4, "Channel #5"},
    {msgInChannelLabel + 5, "Channel #6"},
    {msgInChannelLabel + 6, "Channel #7"},
    {msgInChannelLabel + 7, "Channel #8"},
    {msgInChannelLabel + 8, "Channel #9"},
    {msgInChannelLabel + 9, "Channel #10"},
    {msgInChannelLabel + 10, "Channel #11"},
    {msgInChannelLabel + 11, "Channel #12"},
    {msgInChannelLabel + 12, "Channel #13"},
    {msgInChannelLabel + 13, "Channel #14"},
    {msgInChannelLabel + 14, "Channel #15"},
    {msgInNetwork, "Network"},
    {msgInAutodetect, "Autodetect COM"},
    {msgInUnits, "Measure units"},
    {msgInMetric, "Metric"},
    {msgInAmerican, "American"},
    {msgInTimeout, "Set COM-port input timeout"},
    {msgInFileNaming, "Name of logging file"},
    {msgInRememberName, "Remember last name"},
    {msgInNameByDate, "Create new name using date and time"},
    // Time selection
    {msgTsBeginning, "Beginning"},
    {msgTsSec, "sec"},
    {msgTsFinishing, "Finishing"},
    {msgTsChannelSelect, "Channel select"},
    // Instrument calibration (wide texts)
    {msgInstrName + 0, "RPM calibration"},
    {msgInstrName + 1, "Thermometer calibration"},
    {msgInstrName + 2, "Idle speed setting"},
    {msgInstrHintRpm,
     "Tachometer should display 4000 rpm. Please check if adjustment at device is possible, "
     "otherwise correct with PgUp/PgDn buttons."},
    {msgInstrHintTemp,
     "Temperature instrument should display 105°C/221°F. Please correct with PgUp/PgDn buttons."},
    {msgInstrHintIdle, "Set engine speed to a convenient level by using PgUp/PgDn buttons."},
    {msgInstrIdleSpeed, "Idle speed"},
    {msgInstrMaxSpeed, "Maximum vehicle speed"},
    {msgInstrHintMaxSpeed,
     "Set the limit for the vehicle speed limitation using PgUp/PgDn buttons"},
    // Port autodetection
    {msgFcTitle, "Autodetect COM port."},
    {msgFcNoComm, "There is no communication with ECU."},
    {msgFcNotConnected, "Existing, but not connected to ECU."},
    {msgFcNotExisting, "Not existing."},
    {msgFcConnected, "Connected to ECU"},
    {msgFcNotTested, "Not tested."},
    // Engine modes and 3D load profile
    {msgModeNotSupported, "Not supported"},
    {msgModeTorque, "Torque Mode (default)"},
    {msgModeAllSpeed, "All Speed Governor"},
    {msgLp3dAxes, "beta\\rpm"},
    {msgLp3dNotSupported, "This R5-CU does not support 3D load profile."},
    // Owner line of the about box
    {msgOwnerLine, "Copyright (C) HalvoDadidu. All rights reserved."},
    // The program's own texts
    {msgRecoverTitle, "Save the interrupted recording"},
    {msgRecoverFound,
     "A recording started %s was not ended: %d samples, about %s s. Choose a name to save it; "
     "Cancel keeps it until the next Start."},
    {msgHealthPanel, "%s/s, %d retried, %d lost"},
    {msgHealthHint,
     "Since this window opened: the samples per second taken from the ECU lately, the "
     "exchanges that needed another attempt (a lost reply or a bad checksum), and the samples "
     "lost because the ECU did not answer a request in twenty attempts. The data file is not "
     "affected."},
    {msgPeaks, "Pea&ks"},
    {msgPeaksBuilding, "Peaks %p%"},
    {msgErrPortPermission,
     "You have no permission to open %s. Add your user to the group %s (sudo usermod -aG %s "
     "$USER), then log out and log in again."},
    {msgFcNoPermission, "Existing, but no permission to open."},
    {msgPortDevice, "%s (%s)"},
    {msgPortNoDevice, "No device."},
    {msgTsNotANumber, "'%s' is not a valid floating point value"},
    {msgDiscardRecording, "Discard the recording of %d samples?"},
    {msgErrNothingOpens,
     "No program on this computer opens the file \"%s\". Open it with a program of your choice."},
    {msgOpenCutFile,
     "%s ends early: its header promises %d samples, %d of them are whole. Open these whole "
     "samples? The file stays as it is."},
    {msgNoErrors, "The ECU reports no errors."},
    {msgHandoverNoAnswer,
     "VNA-ORV is already running, but it did not answer, so nothing was opened. Wait until the "
     "running program reacts again and try once more. If it stays frozen, close it (or end it in "
     "the system monitor) and start VNA-ORV again."},
    {msgHandoverBadName,
     "VNA-ORV is already running, but it cannot be given the file \"%s\": the name is too long "
     "or is not valid text. Rename the file (or move it to a shorter path) and open it again."},
    {msgPrintNoRoom,
     "The margins (left %d mm, top %d mm) leave no room for the chart on this page. Set smaller "
     "margins in the page setup."},
    {msgPrintNoChart, "The chart has no size to print. Make the main window larger and try again."},
    {msgPrintNoPage, "The printer reports no printable page. Check the printer setup."},
    {msgPrintNoStart,
     "The printer could not start printing. Check that it is connected and ready, or choose "
     "another printer."},
    {msgPrintNoFinish,
     "The printer could not finish the document; the printout may be missing or incomplete."},
};

// Being constexpr, this runs inside the static_assert below, so a misplaced row stops the build.
// If two rows are swapped, row i holds key i+1 and the loop returns false at that row.
constexpr bool RowsFollowKeys() {
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (kEntries[i].key != static_cast<int>(i)) return false;
  }
  return true;
}

// Both checks are needed. Order alone still passes when the enumeration gains keys after the last
// row, and a lookup of those keys would then read past the table. Count alone still passes when
// two rows are swapped. Together they guarantee one row for every key from 0 to kMsgKeyCount - 1,
// in that order.
static_assert(std::size(kEntries) == kMsgKeyCount, "one text per key");
// A row added to the enumeration but not to the table shifts every later key by one. The check
// then fails at the first shifted row rather than letting a text show under the wrong key.
static_assert(RowsFollowKeys(), "rows in key order");
// The degree signs of the calibration texts must reach the program as the UTF-8 bytes C2 B0.
static_assert(sizeof("°") == 3 && "°"[0] == '\xC2' && "°"[1] == '\xB0',
              "source and execution character sets must be UTF-8");

// An inclusive run of consecutive keys that callers address as one array through its first key. A
// run whose last key is first + 3 has four items.
struct ArrayRun {
  MsgKey first;
  MsgKey last;
};

// Each run's rows must stand together in the table. This follows from the order check once the
// run's keys are consecutive. A key that is not the first of a run is treated by MsgArraySize as a
// single text.
constexpr ArrayRun kArrays[] = {
    {msgTxtLoadProfileRow, msgTxtLoadProfileRowLast},
    {msgLineStyleName, msgLineStyleNameLast},
    {msgInChannelLabel, msgInChannelLabelLast},
    {msgInstrName, msgInstrNameLast},
};

// The one range check shared by Msg and MsgArraySize before either indexes the table. It rejects
// negative keys and keys from kMsgKeyCount on, including keys built by adding an offset to a known
// key.
constexpr bool InCatalogue(int key) {
  return key >= 0 && key < kMsgKeyCount;
}

}  // namespace

// Indexes the table directly, which the row-order invariant allows. The returned view points into
// string literals, so it stays valid for the whole run of the program and needs no copy.
std::string_view Msg(MsgKey key) {
  const int k = key;
  // An unknown key yields an empty view instead of reading outside the table, so callers show
  // nothing rather than a wrong text.
  if (!InCatalogue(k)) return {};
  return kEntries[k].text;
}

// Searches the list of runs linearly. Only a run's first key gives the run's length. Every other
// catalogue key gives 1, including keys inside a run: the second channel label's key gives 1, not
// the rest of the run.
int MsgArraySize(MsgKey array) {
  // Outside the catalogue the size is 0, which MsgItem uses to reject every index.
  if (!InCatalogue(array)) return 0;
  for (const ArrayRun& run : kArrays) {
    // The bounds are inclusive, hence the + 1: a run from first to first + 3 has size 4.
    if (run.first == array) return run.last - run.first + 1;
  }
  // A plain key counts as an array of one, so MsgItem with index 0 returns its own text.
  return 1;
}

// Returns item `index` of a run. For a plain key, only index 0 is valid and gives the key's own
// text. For example, MsgItem(msgLineStyleName, 2) gives "Dot line" when the run reaches that far.
std::string_view MsgItem(MsgKey array, int index) {
  // MsgArraySize is 0 outside the catalogue, so this also rejects a bad key.
  if (index < 0 || index >= MsgArraySize(array)) return {};
  // The index was checked against the run's length, so array + index stays within the run. Because
  // rows follow keys, the sum is also the row number.
  return kEntries[array + index].text;
}

// Hands the UTF-8 text to Utf8ToUtf16 for code that needs UTF-16, such as the calibration hints
// whose degree sign is the two bytes asserted above.
std::u16string MsgWide(MsgKey key) {
  return Utf8ToUtf16(Msg(key));
}

// The catalogue supplies only the template; its placeholders, such as %d and %s in
// msgErrPortUnavailable, are filled by FormatTemplate from `args`.
std::string MsgFormat(MsgKey key, std::initializer_list<FormatArg> args) {
  // An unknown key gives FormatTemplate an empty template.
  return FormatTemplate(Msg(key), args);
}

}  // namespace orv
