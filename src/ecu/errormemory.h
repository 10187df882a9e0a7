#pragma once
// The ECU's error memory as the errors window shows it: the 128-bit error bitmap, the detail
// record of each flagged error, the list lines and reason lines built from the parameter list's
// error descriptions, the clear requests, and when the window re-reads the memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ecu/ecucommands.h"
#include "lists/paramlist.h"

namespace orv {

class Exchange;

inline constexpr int kErrorNumbers = 128;
static_assert(kErrorBitmapBytes * 8 == kErrorNumbers, "one bitmap bit per error number");
// Error n is known to the technician as number 49000 + n.
inline constexpr int kErrorNumberBase = 49000;
// State bit of the detail record: the fault is present right now.
inline constexpr std::uint8_t kErrorActiveBit = 0x40;

// The two tabs of the window, in tab order.
enum class ErrorView { Active = 0, Stored = 1 };

using ErrorFlags = std::array<bool, kErrorNumbers>;

// Flag n is bit (n mod 8) of byte (n div 8), bit 0 the least significant. Bytes beyond the 16
// of the bitmap are ignored; a shorter bitmap leaves the missing errors unflagged.
ErrorFlags ErrorFlagsFromBitmap(std::span<const std::uint8_t> bitmap);

// True when an error with this state byte belongs on the tab: present faults under "Active",
// the others under "Stored".
bool InErrorView(std::uint8_t state, ErrorView view);

// "<code>   <Text> <v> (0x<vvvv> - 0x<ss>) [<49000 + n>]", where code is the description's Code,
// or 49000 + n when the list gives none (Code 0). Texts stay Windows-1252 bytes.
std::string ErrorEntryText(const TErrClass& error, int number, std::uint16_t value,
                           std::uint8_t state);
// "<Reason> [<49000 + n>]".
std::string ErrorReasonLine(const TErrClass& error, int number);

// One line of the list with what the window keeps at its position.
struct ErrorEntry {
  int number = 0;      // 0..127
  std::string text;    // the list line
  std::string reason;  // the reason line
  bool operator==(const ErrorEntry&) const = default;
};

struct ErrorReading {
  // False when the bitmap or a detail request failed; the entries read before stay.
  bool complete = false;
  std::vector<ErrorEntry> entries;  // in increasing error number
};

// Reads the bitmap (09 83 00 00 00), then the details (09 83 02 n 00) of each flagged error
// in increasing n, and keeps the errors of the tab. Stops at the first failed request; both
// requests open the link-lost window when they fail.
ErrorReading ReadErrorMemory(Exchange& exchange,
                             const std::array<TErrClass, kListErrorCount>& table, ErrorView view);

// The error numbers of the ticked entries, top to bottom. `ticked` goes with `entries` by
// position; positions beyond either are ignored.
std::vector<int> TickedErrorNumbers(const std::vector<ErrorEntry>& entries,
                                    const std::vector<bool>& ticked);
// Drops the ticked entries so that the entries left stay aligned with the lines left.
void RemoveTickedEntries(std::vector<ErrorEntry>& entries, const std::vector<bool>& ticked);

// Sends the clear request (09 83 01 n 00) for each number in turn; a failed request does not
// stop the next one. Numbers outside 0..127 are not sent. Returns how many were acknowledged.
int ClearErrors(Exchange& exchange, const std::vector<int>& numbers);
// Sends the clear-all request (09 83 01 FF FF).
bool ClearAllErrors(Exchange& exchange);

// When the window re-reads the error memory. It refreshes every second until the user starts
// working with the list (held); "Restart Reading" or a clear resumes. Without a parameter list
// it ticks once, at once, to tell the user and close.
class ErrorRefresh {
 public:
  enum class State { Closed, Refreshing, Held, NoList };
  static constexpr int kIntervalMs = 1000;
  static constexpr int kNoListIntervalMs = 1;

  // The window opens; `listLoaded` says whether the error descriptions could be loaded.
  void Open(bool listLoaded);
  // The user clicked the list or the reason: the lines stay as they are.
  void Hold();
  // "Restart Reading" or a clear: refresh again (not once the list is missing or closed).
  void Restart();
  // The no-list tick: the timer stops before the message is shown.
  void StopForNoList();
  void Close();

  State Current() const { return state_; }
  bool NoList() const { return noList_; }
  bool TimerRunning() const { return timerRunning_; }
  int IntervalMs() const { return intervalMs_; }
  bool RestartEnabled() const { return restartEnabled_; }

 private:
  State state_ = State::Closed;
  bool noList_ = false;
  bool timerRunning_ = false;
  int intervalMs_ = kIntervalMs;
  bool restartEnabled_ = true;
};

}  // namespace orv
