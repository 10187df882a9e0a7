#pragma once
// The recorded data set: the header of the opened data log file and, for the current time
// window, one value per channel and pixel column of the plot. The renderer draws the columns,
// the cursor reads them, the time selection moves the window.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/chartlayout.h"
#include "base/services.h"
#include "measure/datalogfile.h"
#include "measure/recordedheader.h"

namespace orv {

struct PeakSummary;

// A column no sample fell into. A real value of 65535.0 is drawn the same way.
inline constexpr float kNoValue = 65535.0f;
// The plot may be at most this many pixel columns wide.
inline constexpr int kMaxPlotColumns = 10000;

// The view part: the time window and its column values.
struct RecordedView {
  float TimeStart = 0.0f;  // seconds, aligned to a tick by the recompute
  float TimeEnd = 0.0f;
  double TickStep = 0.0;   // seconds per time tick
  float TickCount = 0.0f;  // tick intervals in the window
  float TickPx = 0.0f;     // pixels per tick interval
  std::int32_t FirstSample = 0;
  std::int32_t LastSample = 0;
  float SamplesPerPixel = 0.0f;
  // Per channel kMaxPlotColumns values once a file is open; kNoValue where no sample fell.
  std::array<std::vector<float>, kRecordedChannels> DatMassiv;
  // With peaks: per channel and column the lowest and highest sample the column covers,
  // kNoValue where it covers none. Filled only when HasPeaks.
  bool HasPeaks = false;
  std::array<std::vector<float>, kRecordedChannels> PeakLow;
  std::array<std::vector<float>, kRecordedChannels> PeakHigh;
};

// The one data set the main window keeps while a recording is open.
struct RecordedData {
  RecordedHeader header;  // FileName follows a rename
  // The file name without its folder, of the path chosen when the file was opened; the chart's
  // header shows it until another file is opened.
  std::string fileTitle;
  RecordedView view;
};

// ---- Time ticks ----

// The time ticks of a window and its start aligned to a tick.
struct TimeTicks {
  float TimeStart = 0.0f;
  double TickStep = 0.0;
  float TickCount = 0.0f;
  float TickPx = 0.0f;
};

// Seconds per tick: the span divided into 10 to 29 whole-second ticks when possible, else a
// thirtieth of it; short windows get fixed steps from 0.5 s down to 0.01 s. The start is moved
// back onto the tick grid that begins at its whole second. `columns` is the plot width.
TimeTicks ComputeTimeTicks(float timeStart, float timeEnd, int columns);

// ---- Opening and recomputing ----

// Opens a recording: reads its header (a refused file shows the refusal and changes nothing),
// then starts a fresh view over the whole recording with every column empty. The caller copies
// the print margins to the settings, sets the caption and enables the analysis commands. A file
// cut short is handled as `cut` says; one that is taken opens with its whole samples and stays
// read-only.
bool OpenRecording(const std::filesystem::path& path, RecordedData& data, MessageBoxes& boxes,
                   CutFile cut = CutFile::Ask);

// CalcDatMassiv: recomputes the ticks, the window's sample range and the column values for the
// current TimeStart, TimeEnd and plot width. Each column gets the value of the last sample of
// the window that falls into it. The file is read again for the samples only: the header kept
// in memory (with its graph set and margins) stays. Returns false when the columns were not
// recomputed: the file cannot be opened (silently), is no longer a data file (the refusal is
// shown), has another channel count, or lacks samples of the window (it shrank). The ticks
// are updated in any case and the old columns stay.
// With `peaks` (the file's summary) each column also gets the range of all the samples it
// covers; when that cannot be worked out the chart goes without (HasPeaks false).
bool CalcDatMassiv(RecordedData& data, const ChartLayout& layout, int units, MessageBoxes& boxes,
                   const PeakSummary* peaks = nullptr);

// ---- Rename ----

struct RenameResult {
  bool ok = true;
  UserMessage message;  // when !ok: "Failed to create file: `<target>`", "Data record error."

  explicit operator bool() const { return ok; }
};

// Moves the opened file to `newPath` and makes FileName follow it. The same path changes
// nothing on disk. An existing file at `newPath` is never replaced. On failure FileName keeps
// the old path and the file stays where it was. The file title shown by the chart is not
// changed by a rename.
RenameResult RenameRecording(RecordedData& data, const std::filesystem::path& newPath);

}  // namespace orv
