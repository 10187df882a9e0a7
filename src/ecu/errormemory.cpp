/*
 * Reads the ECU's error memory and turns it into the errors window's lines. ReadErrorMemory asks
 * for the bitmap and expands it with ErrorFlagsFromBitmap, then asks for the details of each
 * flagged error and keeps those whose state byte fits the tab, building each line with
 * ErrorEntryText and ErrorReasonLine. TickedErrorNumbers and RemoveTickedEntries index the same
 * entry vector by position, so the numbers cleared and the lines dropped match. ErrorRefresh is a
 * small state machine that Open must start; Hold and Restart act only while it is Refreshing or
 * Held.
 */
#include "ecu/errormemory.h"

// The ECU's error memory: the error bitmap and detail records read, the list and reason lines
// built, and the requests that clear errors.

#include <algorithm>

#include "ecu/ecucommands.h"

namespace orv {

namespace {

// Fills from the last digit backwards, one low nibble at a time, so the text is zero-padded and
// higher digits are dropped: Hex(0x1A, 4) gives "001A", Hex(0x12345, 4) gives "2345".
std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return out;
}

// Error 5 is shown as "49005".
std::string ShownNumber(int number) {
  return std::to_string(number + kErrorNumberBase);
}

bool ValidNumber(int number) {
  return number >= 0 && number < kErrorNumbers;
}

}  // namespace

ErrorFlags ErrorFlagsFromBitmap(std::span<const std::uint8_t> bitmap) {
  ErrorFlags flags{};
  // Clamped to the bitmap's 16 bytes so that a longer reply cannot write past the 128 flags.
  const std::size_t bytes = std::min(bitmap.size(), kErrorBitmapBytes);
  // Byte 2 holding 0x05 flags errors 16 and 18.
  for (std::size_t i = 0; i < bytes; ++i)
    for (int bit = 0; bit < 8; ++bit)
      flags[i * 8 + static_cast<std::size_t>(bit)] = ((bitmap[i] >> bit) & 1u) != 0;
  return flags;
}

bool InErrorView(std::uint8_t state, ErrorView view) {
  // State 0x41 has bit 0x40 set and goes under Active; 0x01 goes under Stored.
  const bool active = (state & kErrorActiveBit) != 0;
  return active == (view == ErrorView::Active);
}

std::string ErrorEntryText(const TErrClass& error, int number, std::uint16_t value,
                           std::uint8_t state) {
  // Code 0 means the list gives no code, so the shown number takes its place.
  const std::string code = error.Code != 0 ? std::to_string(error.Code) : ShownNumber(number);
  // Value 300, state 0x41 and n 5 give "... 300 (0x012C - 0x41) [49005]".
  return code + "   " + error.Text + " " + std::to_string(value) + " (0x" + Hex(value, 4) +
         " - 0x" + Hex(state, 2) + ") [" + ShownNumber(number) + "]";
}

std::string ErrorReasonLine(const TErrClass& error, int number) {
  return error.Reason + " [" + ShownNumber(number) + "]";
}

ErrorReading ReadErrorMemory(Exchange& exchange,
                             const std::array<TErrClass, kListErrorCount>& table, ErrorView view) {
  ErrorReading reading;
  const std::optional<ErrorBitmap> bitmap = AskErrorBitmap(exchange);
  if (!bitmap) return reading;
  const ErrorFlags flags = ErrorFlagsFromBitmap(*bitmap);

  // Numbers rise from 0, which keeps the entries in increasing error number.
  for (int n = 0; n < kErrorNumbers; ++n) {
    if (!flags[static_cast<std::size_t>(n)]) continue;
    const std::optional<ErrorDetails> details =
        AskErrorDetails(exchange, static_cast<std::uint8_t>(n));
    // A failed detail request ends the read with complete still false; entries already pushed
    // stay.
    if (!details) return reading;
    const std::uint16_t value = details->value;
    const std::uint8_t state = details->state;
    // The details are asked for even when the tab will not show the error, because only they carry
    // the state byte.
    if (!InErrorView(state, view)) continue;
    const TErrClass& error = table[static_cast<std::size_t>(n)];
    reading.entries.push_back(
        {n, ErrorEntryText(error, n, value, state), ErrorReasonLine(error, n)});
  }
  // Reached only when every request succeeded.
  reading.complete = true;
  return reading;
}

std::vector<int> TickedErrorNumbers(const std::vector<ErrorEntry>& entries,
                                    const std::vector<bool>& ticked) {
  std::vector<int> numbers;
  const std::size_t n = std::min(entries.size(), ticked.size());
  for (std::size_t i = 0; i < n; ++i)
    if (ticked[i]) numbers.push_back(entries[i].number);
  return numbers;
}

void RemoveTickedEntries(std::vector<ErrorEntry>& entries, const std::vector<bool>& ticked) {
  std::vector<ErrorEntry> kept;
  kept.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (i >= ticked.size() || !ticked[i]) kept.push_back(std::move(entries[i]));
  entries = std::move(kept);
}

int ClearErrors(Exchange& exchange, const std::vector<int>& numbers) {
  int acknowledged = 0;
  for (int n : numbers) {
    // Skipped numbers are not counted; the check also keeps the cast to a byte within 0..127.
    if (!ValidNumber(n)) continue;
    if (ClearError(exchange, static_cast<std::uint8_t>(n))) ++acknowledged;
  }
  return acknowledged;
}

bool ClearAllErrors(Exchange& exchange) {
  return ClearErrorMemory(exchange);
}

void ErrorRefresh::Open(bool listLoaded) {
  noList_ = !listLoaded;
  // Without a list the state is NoList with a 1 ms interval, so the timer fires almost at once.
  state_ = listLoaded ? State::Refreshing : State::NoList;
  intervalMs_ = listLoaded ? kIntervalMs : kNoListIntervalMs;
  timerRunning_ = true;
  restartEnabled_ = false;
}

void ErrorRefresh::Hold() {
  // From Closed or NoList nothing changes, so the no-list path cannot turn into refreshing.
  if (state_ != State::Refreshing && state_ != State::Held) return;
  state_ = State::Held;
  timerRunning_ = false;
  restartEnabled_ = true;
}

void ErrorRefresh::Restart() {
  if (state_ != State::Refreshing && state_ != State::Held) return;
  state_ = State::Refreshing;
  // Restart always goes back to the one-second interval.
  intervalMs_ = kIntervalMs;
  timerRunning_ = true;
  restartEnabled_ = false;
}

void ErrorRefresh::StopForNoList() {
  timerRunning_ = false;
  restartEnabled_ = false;
}

void ErrorRefresh::Close() {
  state_ = State::Closed;
  timerRunning_ = false;
  // Restart is enabled again here, yet Restart itself ignores the Closed state until Open runs.
  restartEnabled_ = true;
}

}  // namespace orv
