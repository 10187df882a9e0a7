#pragma once
// One program for many starts: a second start hands its file to the program already running
// and ends. This part holds what needs no toolkit: where the running program listens, the lock
// that decides which start is the first, and the message a second start sends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/fd.h"
#include "base/services.h"

namespace orv {

// Where the running program listens: "vna-orv.<uid>" in the runtime folder when one is given
// (an absolute path), else in the user's private folder under /tmp (made when `make` is set).
// Nothing when that folder cannot be had safely.
std::optional<std::filesystem::path> HandoverSocketPath(const char* runtimeDir, bool make);
// The lock beside the socket that the first start holds for as long as it runs.
std::filesystem::path HandoverLockPath(const std::filesystem::path& socket);

// Held by the first start. The system drops it when the process ends in any way, so a program
// that crashed never keeps a new start from becoming the first. Taking it is atomic: of two
// starts at the same moment only one gets it.
class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process holds the lock now (taken here or before).
  bool TryTake(const std::filesystem::path& lockFile);
  bool Held() const { return fd_.Valid(); }

 private:
  UniqueFd fd_;
};

// The message of a second start: "ORVH", the number of files, then each file's length and its
// absolute path in UTF-8 (numbers 32 bits, low byte first). The running program answers with
// one byte, kHandoverTaken, once it has taken the message.
inline constexpr std::uint32_t kMaxHandoverFiles = 16;
inline constexpr std::uint32_t kMaxHandoverPath = 4096;
inline constexpr std::size_t kMaxHandoverBytes =
    8 + static_cast<std::size_t>(kMaxHandoverFiles) * (4 + kMaxHandoverPath);
inline constexpr char kHandoverTaken = '\x06';

// Nothing when a file is not an absolute path of valid UTF-8 within the limits.
std::optional<std::string> EncodeHandover(const std::vector<std::string>& files);

struct HandoverRead {
  enum class Status {
    Complete,  // `files` holds the message; not a byte more came
    Partial,   // good so far, more bytes must follow
    Bad        // not a message of a second start: drop the connection
  };
  Status status = Status::Partial;
  std::vector<std::string> files;
};
// Reads the bytes received so far.
HandoverRead DecodeHandover(std::span<const std::uint8_t> bytes);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

enum class StartRole {
  First,       // this start runs the program and takes the later starts' files
  HandedOver,  // the running program took the files: end now
  NoAnswer,    // a program runs but took nothing within the patience given
  Unsendable,  // a program runs, and the file's name cannot be put in a message
  Alone        // the socket's folder cannot be had: run without taking later starts' files
};

// What a later start that could not hand its file over does: it says so in a box, since it may
// have been started from a file manager with no terminal to read, and ends with the status given
// back (NoAnswer 1, Unsendable 2; HandedOver ends quietly with 0). Nothing for First and Alone,
// which go on to run the program. `file` is the file the start was given, if any.
std::optional<int> LaterStartEnd(StartRole role, std::string_view file, MessageBoxes& boxes);

// `text` for a box: each byte that is not part of valid UTF-8 becomes '?', and a text longer
// than `most` bytes is cut at a character and ends in "...".
std::string ShowableText(std::string_view text, std::size_t most);

// The running program's end as the main window sees it: the files each later start handed over
// (none when it was started without one).
class HandoverInbox {
 public:
  virtual ~HandoverInbox() = default;
  using Receiver = std::function<void(const std::vector<std::string>& files)>;
  // Handovers that came before a receiver was set are passed to it at once; an empty receiver
  // keeps later ones until the next is set.
  virtual void SetReceiver(Receiver receiver) = 0;
};

}  // namespace orv
