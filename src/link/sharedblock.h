#pragma once
// What the program and a communication server share: a named block of shared memory that holds
// one request or its reply, and the small datagrams by which a client says "a request waits" and
// the server says "your reply is there". The server listens on a datagram socket named NodHub in
// the user's runtime folder. Both names are the user's own, so that no other account can take
// them first.
//
// Block layout: byte 0 the status (0 while a request waits, non-zero once the reply is complete),
// byte 1 the length (6 for a request, the reply's byte count after it), the bytes from offset 2.
// The status byte is the only hand-over: it is stored with release after the bytes it guards and
// loaded with acquire before they are read.
//
// Beside the hand-over the block carries two locks (open-file-description locks on bytes past the
// data, so they touch no data): the turn, which one client holds from writing its request to
// reading the reply, so that clients take turns (fairly: a client that just had its turn lets a
// waiting one go first); and the pen, held by whoever writes the block
// while another may also write it (a client its request, the server a reply that may come late).

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/fd.h"

namespace orv {

inline constexpr std::size_t kSharedBlockSize = 10000;
// The block's name without the user; DefaultBlockName adds it.
inline constexpr std::string_view kSharedBlockName = "/TX_SharedBlock";
inline constexpr std::size_t kBlockStatus = 0;
inline constexpr std::size_t kBlockLength = 1;
inline constexpr std::size_t kBlockData = 2;
// The longest reply a length byte can announce.
inline constexpr std::size_t kBlockMaxReply = 255;

inline constexpr std::string_view kHubSocketName = "NodHub";
inline constexpr std::string_view kMsgToServer = "WM_BUFF_TO_SERVER";
inline constexpr std::string_view kMsgFromServer = "WM_BUFF_FROM_SERVER";

// The name program and server use unless told another: /TX_SharedBlock.<uid>. Shared memory
// names are machine-wide; without the user in it, whoever made the block first would own it.
std::string DefaultBlockName();

// The user's own folder orv-<uid> under `base`, made (mode 0700) when `make` is set and it is
// missing. Nothing when it is not a directory of this user with mode 0700 (a link, another
// user's, or open to others): whoever can write there can put a server of their own in place.
std::optional<std::filesystem::path> UserPrivateDir(const std::filesystem::path& base, bool make);

// Where the server's socket lies: in the runtime folder when one is given (an absolute path),
// else in UserPrivateDir("/tmp") (made there by the server, `make`). Nothing when that folder
// cannot be had safely.
std::optional<std::filesystem::path> HubSocketPath(const char* runtimeDir, bool make);

// One window message as a datagram: the message name, a 0 byte, then the two 32-bit parameters
// low byte first.
struct HubMessage {
  std::string name;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
};
std::string EncodeHubMessage(std::string_view name, std::uint32_t wParam, std::uint32_t lParam);
std::optional<HubMessage> DecodeHubMessage(std::span<const std::uint8_t> bytes);

enum class BlockOpen {
  Ok,
  CreateFailed,   // the block can neither be created nor opened
  ConnectFailed,  // it exists but cannot be used: too small, another user's, or not mappable
};

class SharedBlock {
 public:
  enum class Lock { Turn, Pen };
  using Deadline = std::chrono::steady_clock::time_point;

  SharedBlock() = default;
  ~SharedBlock() { Close(); }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Creates the block for this user alone, or opens the one that is there, and maps it.
  BlockOpen Open(const std::string& name);
  void Close();
  bool IsOpen() const { return view_ != nullptr; }
  // True while the block still has its whole size. Any process of the user can cut it short,
  // and touching a byte past its new end would end this one with SIGBUS: each exchange asks
  // first.
  bool Intact() const;

  std::uint8_t LoadStatus() const;
  void StoreStatus(std::uint8_t status);
  std::uint8_t* Bytes() { return view_; }

  // Waits for the lock until the deadline, without spinning. False when it was not had in time.
  bool Acquire(Lock lock, Deadline deadline);
  void Release(Lock lock);

 private:
  bool TryLock(Lock lock, Deadline deadline);

  UniqueFd fd_;
  std::uint8_t* view_ = nullptr;
  // The number of the last turn this client had, if any.
  std::optional<std::uint32_t> myTurn_;
};

}  // namespace orv
