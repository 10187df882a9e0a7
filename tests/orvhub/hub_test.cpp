// The hub's side: serving requests from the shared block on the simulated ECU in-process, its
// socket, and what it does with a request whose client has moved on.

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/simportdriver.h"
#include "link/bridge_env.h"
#include "link/recording_linklost.h"
#include "link/remoteserver.h"
#include "orvhub/hubserver.h"
#include "orvhub/hubsocket.h"
#include "recorders.h"

namespace orv {
namespace {

using test::BridgeEnv;

// The hub's loop on its own thread, with the simulated ECU behind an in-process port.
class HubThread {
 public:
  explicit HubThread(const BridgeEnv& env) : ecu_(clock_), port_(clock_, ecu_, 1) {
    port_.SetPortAdr(1);
    port_.SetInputTimeout(10);
    port_.Connect();
    ok_ = block_.Open(env.BlockName()) == BlockOpen::Ok && socket_.Open(env.SocketPath()).empty();
    if (ok_) thread_ = std::thread([this] { Run(); });
  }
  ~HubThread() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Ok() const { return ok_; }
  std::uint64_t Served() const { return served_; }

 private:
  void Run() {
    hub::HubServer server(block_, port_);
    std::array<std::uint8_t, 64> buffer{};
    while (!stop_) {
      pollfd p{socket_.Fd(), POLLIN, 0};
      ::poll(&p, 1, 10);
      hub::HubSocket::Datagram from;
      while (socket_.Receive(buffer, from)) {
        if (server.Serve(std::span(buffer.data(), from.size)) == hub::HubServer::Served::Replied)
          socket_.Notify(from, 0);
      }
      served_ = server.RequestsServed();
    }
  }

  FakeClock clock_;
  sim::EcuModel ecu_;
  sim::SimulatedPortDriver port_;
  SharedBlock block_;
  hub::HubSocket socket_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> served_{0};
  std::thread thread_;
};

struct Client {
  explicit Client(const BridgeEnv& env) {
    bridge.SetBlockName(env.BlockName());
    active = bridge.Init(10) == RemoteServer::InitResult::Ok;
    exchange.SetBridge(&bridge);
    exchange.SetLinkLostView(&view);
  }
  bool Identify() {
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    return exchange.ComSendReceive(6, 10, 0x09, 0, true);
  }
  RemoteServer bridge;
  bool active = false;
  RecordingMessageBoxes boxes;
  test::RecordingLinkLost view;
  Exchange exchange{boxes};
};

TEST(Hub, ServesTheProgramsRequestsFromTheEcu) {
  BridgeEnv env;
  HubThread hub(env);
  ASSERT_TRUE(hub.Ok());
  struct stat st {};
  ASSERT_EQ(::lstat(env.SocketPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Client client(env);
  ASSERT_TRUE(client.active);
  ASSERT_TRUE(client.Identify());
  EXPECT_EQ(client.exchange.D16(0), 520);
  // The longest reply in use, and one of status only.
  client.exchange.SetRequest(0x09, 0x82, 0x00, 0x00, 0x00);
  EXPECT_TRUE(client.exchange.ComSendReceive(6, 34, 0x09, 0, true));
  client.exchange.SetRequest(0x09, 0x85, 0x00, 0xB0, 0xF6);
  EXPECT_TRUE(client.exchange.ComSendReceive(6, 1, 0x09, 0, true));
  EXPECT_TRUE(client.boxes.boxes.empty());
  EXPECT_TRUE(client.view.shown.empty());
}

TEST(Hub, ASocketLeftBehindIsTakenOverButALiveOneIsNot) {
  BridgeEnv env;
  ::close(env.Listen());  // a hub that died without cleaning up
  hub::HubSocket first;
  EXPECT_EQ(first.Open(env.SocketPath()), "");
  hub::HubSocket second;
  EXPECT_NE(second.Open(env.SocketPath()), "");
  // The second one's failure leaves the first one's file alone; the first removes it at its end.
  EXPECT_TRUE(std::filesystem::exists(env.SocketPath()));
  first.Close();
  EXPECT_FALSE(std::filesystem::exists(env.SocketPath()));
}

// How much CPU the waiting takes is measured in bench/hub_silent_bench.cpp.
TEST(Hub, AServerThatNeverAnswersEndsInTheLinkLostWindow) {
  BridgeEnv env;
  // Listening, but nobody serves.
  const int listener = env.Listen();
  Client client(env);
  ASSERT_TRUE(client.active);
  EXPECT_FALSE(client.Identify());
  EXPECT_EQ(client.view.shown,
            std::vector<std::string>{"Connection to ECU lost, please check cables and wires!"});
  EXPECT_TRUE(client.boxes.boxes.empty());
  ::close(listener);
}

// Puts a request into the block as a client does, and the message that announces it.
std::string PostInBlock(SharedBlock& block, std::array<std::uint8_t, 6> request,
                        std::uint8_t length = 6) {
  block.Bytes()[kBlockLength] = length;
  std::copy(request.begin(), request.end(), block.Bytes() + kBlockData);
  block.StoreStatus(0);
  return EncodeHubMessage(kMsgToServer, 1, 0);
}

// A line on which the client gives up and writes its next request while the ECU answers.
class MovingOnPort final : public PortDriver {
 public:
  explicit MovingOnPort(SharedBlock& block) : block_(block) {}
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool Connected() const override { return true; }
  std::uint32_t SendData(const std::uint8_t*, std::uint32_t n) override {
    ++sent;
    if (moveOn) PostInBlock(block_, {0x09, 0x83, 0x00, 0x00, 0x00, 0x8C});
    return n;
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    for (std::uint32_t i = 0; i < n; ++i)
      dest[i] = 0xAA;
    return n;
  }
  bool moveOn = false;
  int sent = 0;

 private:
  SharedBlock& block_;
};

TEST(Hub, CompletesOnlyTheRequestThatStillWaits) {
  using Served = hub::HubServer::Served;
  const std::array<std::uint8_t, 6> identify = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
  struct Case {
    const char* what;
    bool answered;  // the block was completed before the message came
    std::uint8_t length;
    bool moveOn;
    Served served;
    int sent;
    std::uint8_t status;
    std::uint8_t lengthAfter;
  };
  const Case cases[] = {
      {"a waiting request is answered", false, 6, false, Served::Replied, 1, 1, 16},
      {"a message for an answered request", true, 6, false, Served::Stale, 0, 1, 6},
      {"a request of another length", false, 5, false, Served::Replied, 0, 1, 0},
      {"the client moved on meanwhile", false, 6, true, Served::Dropped, 1, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BridgeEnv env;
    SharedBlock block;
    ASSERT_EQ(block.Open(env.BlockName()), BlockOpen::Ok);
    MovingOnPort port(block);
    port.moveOn = c.moveOn;
    const std::string message = PostInBlock(block, identify, c.length);
    if (c.answered) block.StoreStatus(1);
    hub::HubServer server(block, port);
    EXPECT_EQ(server.Serve(
                  std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size())),
              c.served);
    EXPECT_EQ(port.sent, c.sent);
    EXPECT_EQ(block.LoadStatus(), c.status);
    EXPECT_EQ(block.Bytes()[kBlockLength], c.lengthAfter);
    if (c.moveOn) {
      // The new request is still there for the hub to serve.
      EXPECT_EQ(block.Bytes()[kBlockData + 1], 0x83);
    }
  }
}

// A line that answers every read with as many bytes as were asked for: a device that would
// send whatever length the hub expects.
class FullLine final : public PortDriver {
 public:
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool Connected() const override { return true; }
  std::uint32_t SendData(const std::uint8_t*, std::uint32_t n) override {
    ++sent;
    if (onSend) onSend();
    return n;
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    asked.push_back(n);
    std::fill_n(dest, n, std::uint8_t{0x55});
    return n;
  }
  int sent = 0;
  std::vector<std::uint32_t> asked;
  std::function<void()> onSend;
};

std::span<const std::uint8_t> Bytes(const std::string& message) {
  return {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()};
}

TEST(Hub, ASampleRequestWhoseReplyCannotFitGetsTheEmptyReplyWithoutTouchingTheLine) {
  BridgeEnv env;
  SharedBlock block;
  ASSERT_EQ(block.Open(env.BlockName()), BlockOpen::Ok);
  for (unsigned words = 0; words < 256; ++words) {
    SCOPED_TRACE(words);
    std::array<std::uint8_t, 6> request = {0x09, 0x84, 0x00, 0x00,
                                           static_cast<std::uint8_t>(words)};
    request[5] = Checksum8(request.data(), 5);
    const std::string message = PostInBlock(block, request);
    FullLine line;
    hub::HubServer server(block, line);
    EXPECT_EQ(server.Serve(Bytes(message)), hub::HubServer::Served::Replied);
    // Echo, status, checksum, the time counter and the words: the block's length byte holds 255.
    const unsigned total = 6 + 2 + 2 + 2 * words;
    const bool fits = total <= 255;
    EXPECT_EQ(block.LoadStatus(), 1);
    EXPECT_EQ(line.sent, fits ? 1 : 0);
    EXPECT_EQ(line.asked, fits ? std::vector<std::uint32_t>{total} : std::vector<std::uint32_t>{});
    EXPECT_EQ(block.Bytes()[kBlockLength], fits ? total : 0u);
  }
}

TEST(Hub, ABlockCutShortIsLeftAloneAndTheHubServesOnceItIsWholeAgain) {
  const std::array<std::uint8_t, 6> identify = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
  struct Case {
    const char* what;
    bool whileTheEcuAnswers;
    int sent;
  };
  const Case cases[] = {
      {"cut before the request is read", false, 0},
      {"cut while the ECU answers", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BridgeEnv env;
    SharedBlock block;
    ASSERT_EQ(block.Open(env.BlockName()), BlockOpen::Ok);
    const std::string message = PostInBlock(block, identify);
    FullLine line;
    const auto cut = [&env] { env.MakeBlock(100); };  // truncates the block everyone maps
    if (c.whileTheEcuAnswers) {
      line.onSend = cut;
    } else {
      cut();
    }
    hub::HubServer server(block, line);
    EXPECT_EQ(server.Serve(Bytes(message)), hub::HubServer::Served::BlockCutShort);
    EXPECT_EQ(line.sent, c.sent);

    line.onSend = nullptr;
    env.MakeBlock(static_cast<off_t>(kSharedBlockSize));
    EXPECT_EQ(server.Serve(Bytes(PostInBlock(block, identify))), hub::HubServer::Served::Replied);
    EXPECT_EQ(block.Bytes()[kBlockLength], 16);
  }
}

TEST(Hub, AClientWaitsForTheOtherOnesTurn) {
  BridgeEnv env;
  SharedBlock other;
  ASSERT_EQ(other.Open(env.BlockName()), BlockOpen::Ok);
  const int listener = env.Listen();
  Client client(env);
  ASSERT_TRUE(client.active);
  // Another client is in the middle of its exchange for longer than this one waits.
  ASSERT_TRUE(other.Acquire(SharedBlock::Lock::Turn, std::chrono::steady_clock::now()));
  const std::array<std::uint8_t, 6> request = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
  std::array<std::uint8_t, 256> reply{};
  EXPECT_EQ(client.bridge.Transact(request, reply, 30).outcome, ServerBridge::Outcome::TimedOut);
  // Its request was never written over the other one's.
  EXPECT_NE(other.Bytes()[kBlockData + 1], 0x80);
  other.Release(SharedBlock::Lock::Turn);
  ::close(listener);
}

}  // namespace
}  // namespace orv
