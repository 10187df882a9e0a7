#pragma once
// The program's side of the communication server: the shared block mapped, the server's socket
// found, and each request handed over and its reply awaited. While it is active the exchange
// sends every request this way instead of over the serial port.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/fd.h"
#include "base/services.h"
#include "link/exchange.h"
#include "link/sharedblock.h"

namespace orv {

class RemoteServer final : public ServerBridge {
 public:
  enum class InitResult { Ok, CreateFailed, ConnectFailed, NotStarted };

  RemoteServer() = default;
  ~RemoteServer() override { Free(); }
  RemoteServer(const RemoteServer&) = delete;
  RemoteServer& operator=(const RemoteServer&) = delete;

  // The block is the user's own (DefaultBlockName) unless a test gives its run a name of its own.
  void SetBlockName(std::string name) { blockName_ = std::move(name); }
  const std::string& BlockName() const { return blockName_; }

  // Maps the block and looks for the server's socket in the runtime folder ($XDG_RUNTIME_DIR,
  // else the user's own folder in /tmp). Active only when both are there.
  InitResult Init(std::uint32_t inputTimeoutMs);
  // Unmaps the block and lets go of the server. Harmless when nothing is set up.
  void Free();

  bool Active() const override { return active_; }
  std::uint32_t InputTimeout() const override { return inputTimeout_; }
  Result Transact(std::span<const std::uint8_t, kRequestSize> request,
                  std::span<std::uint8_t> reply, std::uint32_t replyWithinMs) override;

  const std::filesystem::path& SocketPath() const { return socketPath_; }

 private:
  enum class Post { Sent, Gone, Busy };
  // Connects to the socket if it is there, is a socket and is this user's.
  bool ConnectToServer();
  Post PostRequest();
  void DropNotes();

  SharedBlock block_;
  UniqueFd sock_;
  bool active_ = false;
  std::string blockName_ = DefaultBlockName();
  std::filesystem::path socketPath_;
  std::uint32_t inputTimeout_ = 10;
};

// Sets the bridge up for the port choice "Network": tells the user what went wrong, and
// switches the ECU commands on when the server is there, off when it is not (a block that cannot
// be had leaves them as they are).
void InitRemoteServer(RemoteServer& bridge, std::uint32_t inputTimeoutMs, MessageBoxes& boxes,
                      const std::function<void(bool)>& menuKeysOnOff);

}  // namespace orv
