// The exchange over the communication server. A scripted server shows how each kind of answer
// counts in the exchange's attempts; the set-up of the bridge runs on real shared memory and
// sockets in a runtime folder of its own.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "link/bridge_env.h"
#include "link/remoteserver.h"
#include "recorders.h"
#include "recording_linklost.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::BridgeEnv;

// A server whose every answer is set by the test.
class ScriptedBridge final : public ServerBridge {
 public:
  enum class Kind { Good, LateEcho, CountZero, EchoOnly, TimedOut, Gone };
  std::deque<Kind> script;
  Kind standing = Kind::TimedOut;
  int transacts = 0;

  bool Active() const override { return true; }
  std::uint32_t InputTimeout() const override { return 10; }
  Result Transact(std::span<const std::uint8_t, kRequestSize> request,
                  std::span<std::uint8_t> reply, std::uint32_t) override {
    ++transacts;
    const Kind kind = script.empty() ? standing : script.front();
    if (!script.empty()) script.pop_front();
    std::vector<std::uint8_t> bytes(request.begin(), request.end());
    // The engine mode: a good reply says 1; the late one answers another request with 7.
    if (kind == Kind::LateEcho) {
      bytes = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
      bytes.insert(bytes.end(), {0x09, 0x10, 0x07});
    }
    if (kind == Kind::Good) bytes.insert(bytes.end(), {0x09, 0x0A, 0x01});
    switch (kind) {
      case Kind::TimedOut:
        return {Outcome::TimedOut, 0};
      case Kind::Gone:
        return {Outcome::PostFailed, 0};
      case Kind::CountZero:
        return {Outcome::Replied, 0};
      default:
        std::copy(bytes.begin(), bytes.end(), reply.begin());
        return {Outcome::Replied, static_cast<std::uint32_t>(bytes.size())};
    }
  }
};

TEST(BridgeExchange, EachKindOfAnswerCountsAsTheSerialLineWould) {
  using Kind = ScriptedBridge::Kind;
  const std::string lost = "Connection to ECU lost, please check cables and wires!";
  struct Case {
    const char* what;
    std::deque<Kind> script;
    Kind standing;
    bool ok;
    int transacts;
    std::string linkLostText;  // empty: the window stays closed
    bool transferBox;
  };
  const Case cases[] = {
      {"a lost reply is retried", {Kind::TimedOut, Kind::Good}, Kind::Good, true, 2, "", false},
      {"a late reply to another request is not taken",
       {Kind::LateEcho, Kind::Good},
       Kind::Good,
       true,
       2,
       "",
       false},
      {"a reply count of 0 is no reply", {}, Kind::CountZero, false, 20, lost, false},
      {"the echo alone is no reply", {}, Kind::EchoOnly, false, 20, lost, false},
      {"a server that never answers", {}, Kind::TimedOut, false, 20, lost, false},
      // Told once in the link-lost window: a box at every tick of a polling window would
      // leave the user no way out.
      {"a server that is gone",
       {},
       Kind::Gone,
       false,
       1,
       "Fails to transfer data to electronic block.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingMessageBoxes boxes;
    test::RecordingLinkLost view;
    ScriptedBridge bridge;
    bridge.script = c.script;
    bridge.standing = c.standing;
    Exchange exchange(boxes);
    exchange.SetBridge(&bridge);
    exchange.SetLinkLostView(&view);
    exchange.SetRequest(0x09, 0x89, 0x02, 0x00, 0x00);
    EXPECT_EQ(exchange.ComSendReceive(6, 3, 0x09, 0, true), c.ok);
    EXPECT_EQ(bridge.transacts, c.transacts);
    if (c.ok) {
      EXPECT_EQ(exchange.D(0), 1);
    }
    if (c.linkLostText.empty()) {
      EXPECT_TRUE(view.shown.empty());
    } else {
      EXPECT_EQ(view.shown, std::vector<std::string>{c.linkLostText});
    }
    ASSERT_EQ(boxes.boxes.size(), c.transferBox ? 1u : 0u);
    if (c.transferBox) {
      EXPECT_EQ(boxes.boxes[0].body, "Fails to transfer data to electronic block.");
    }
  }
}

// A server that went away is told again about once a second, not at every request, and the
// first request it answers closes the window.
TEST(BridgeExchange, AServerThatWentAwayIsToldAgainOnceASecond) {
  using Kind = ScriptedBridge::Kind;
  RecordingMessageBoxes boxes;
  FakeClock clock;
  test::RecordingLinkLost view;
  ScriptedBridge bridge;
  bridge.standing = Kind::Gone;
  Exchange exchange(boxes, clock);
  exchange.SetBridge(&bridge);
  exchange.SetLinkLostView(&view);
  const auto ask = [&] {
    exchange.SetRequest(0x09, 0x89, 0x02, 0x00, 0x00);
    return exchange.ComSendReceive(6, 3, 0x09, 0, true);
  };
  EXPECT_FALSE(ask());
  for (int i = 0; i < 9; ++i) {
    clock.Advance(100);
    EXPECT_FALSE(ask());
  }
  EXPECT_EQ(bridge.transacts, 1);
  clock.Advance(100);
  EXPECT_FALSE(ask());
  EXPECT_EQ(bridge.transacts, 2);
  bridge.standing = Kind::Good;
  clock.Advance(kReopenEveryMs);
  EXPECT_TRUE(ask());
  EXPECT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.closed, 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(BridgeExchange, TheServerGetsLongerThanItsOwnLineNeeds) {
  // The hub answers "nothing came" after writing the request and waiting for the first byte as
  // the serial path does; the program must not give up before that.
  for (std::uint32_t count : {1u, 3u, 10u, 34u}) {
    for (std::uint32_t timeout : {10u, 100u, 300u}) {
      const std::uint32_t total = count + 6;
      const std::uint32_t requestOnLine = (6 * 10 * 1000 + 38399) / 38400;
      EXPECT_GT(ServerReplyMs(total, timeout), FirstByteMs(total, timeout) + requestOnLine)
          << count << " " << timeout;
    }
  }
}

// Shortens the block every client and server maps, as any process of the user could.
void CutBlock(const BridgeEnv& env) {
  const int fd = ::shm_open(env.BlockName().c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 100), 0);
  ::close(fd);
}

// Told once in the link-lost window, with no box, as any line that went away.
TEST(BridgeExchange, ABlockCutShortIsRefusedWithTheTransferMessage) {
  BridgeEnv env;
  const int listener = env.Listen();
  RemoteServer bridge;
  bridge.SetBlockName(env.BlockName());
  ASSERT_EQ(bridge.Init(10), RemoteServer::InitResult::Ok);
  CutBlock(env);

  RecordingMessageBoxes boxes;
  test::RecordingLinkLost view;
  Exchange exchange(boxes);
  exchange.SetBridge(&bridge);
  exchange.SetLinkLostView(&view);
  exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
  EXPECT_FALSE(exchange.ComSendReceive(6, 10, 0x09, 0, true));
  EXPECT_FALSE(exchange.ComSendReceive(6, 10, 0x09, 0, true));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(view.shown, std::vector<std::string>{"Fails to transfer data to electronic block."});
  ::close(listener);
}

TEST(BridgeExchange, ABlockCutWhileTheServerWorksIsRefused) {
  BridgeEnv env;
  const int listener = env.Listen();
  RemoteServer bridge;
  bridge.SetBlockName(env.BlockName());
  ASSERT_EQ(bridge.Init(10), RemoteServer::InitResult::Ok);
  // The "server" takes the request's message and cuts the block instead of answering.
  std::thread server([&] {
    char message[64];
    if (::recv(listener, message, sizeof message, 0) >= 0) CutBlock(env);
  });
  const std::array<std::uint8_t, 6> request = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
  std::array<std::uint8_t, kReplyBufferSize> reply{};
  // Time enough for any machine: the wait ends when the cut is seen.
  EXPECT_EQ(bridge.Transact(request, reply, 60000).outcome, ServerBridge::Outcome::PostFailed);
  server.join();
  ::close(listener);
}

TEST(BridgeNames, TheDefaultsAreTheUsersOwn) {
  const std::string uid = std::to_string(::geteuid());
  EXPECT_EQ(DefaultBlockName(), "/TX_SharedBlock." + uid);
  EXPECT_EQ(RemoteServer().BlockName(), DefaultBlockName());
  EXPECT_EQ(HubSocketPath("/run/user/7", false), std::filesystem::path("/run/user/7/NodHub"));
  // Without a runtime folder (or with one that is not a path) the user's own folder in /tmp.
  const std::filesystem::path own = "/tmp/orv-" + uid + "/NodHub";
  EXPECT_EQ(HubSocketPath(nullptr, true), own);
  EXPECT_EQ(HubSocketPath("run", false), own);
}

TEST(BridgeNames, TheSocketFolderIsUsedOnlyWhenItIsTheUsersAlone) {
  enum class Setup { Missing, Own, OpenToOthers, Link, File, OtherUsers };
  struct Case {
    Setup setup;
    bool make;
    bool usable;
  };
  const Case cases[] = {
      {Setup::Missing, false, false},     {Setup::Missing, true, true}, {Setup::Own, false, true},
      {Setup::OpenToOthers, true, false}, {Setup::Link, true, false},   {Setup::File, true, false},
      {Setup::OtherUsers, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    test::TempDir base;
    const std::filesystem::path dir = base.path() / ("orv-" + std::to_string(::geteuid()));
    const std::filesystem::path elsewhere = base.path() / "elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    switch (c.setup) {
      case Setup::Missing:
        break;
      case Setup::Own:
        ::mkdir(dir.c_str(), 0700);
        break;
      case Setup::OpenToOthers:
        ::mkdir(dir.c_str(), 0700);
        ::chmod(dir.c_str(), 0777);
        break;
      case Setup::Link:
        std::filesystem::create_directory_symlink(elsewhere, dir);
        break;
      case Setup::File:
        std::ofstream(dir) << "x";
        break;
      case Setup::OtherUsers:
        ::mkdir(dir.c_str(), 0700);
        // Only the superuser can hand a folder to another user.
        if (::chown(dir.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot chown here";
        break;
    }
    const auto got = UserPrivateDir(base.path(), c.make);
    EXPECT_EQ(got.has_value(), c.usable);
    if (!c.usable) continue;
    EXPECT_EQ(*got, dir);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
}

TEST(HubMessages, NameAndParametersSurviveTheDatagram) {
  const std::string bytes = EncodeHubMessage(kMsgToServer, 0x12345678, 0);
  const auto m = DecodeHubMessage(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name, kMsgToServer);
  EXPECT_EQ(m->wParam, 0x12345678u);
  EXPECT_EQ(m->lParam, 0u);

  const std::vector<std::vector<std::uint8_t>> broken = {
      {},                                        // nothing
      {'W', 'M', 0, 1, 2, 3},                    // parameters cut short
      {0, 1, 2, 3, 4, 5, 6, 7, 8},               // no name
      {'W', 'M', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},  // one byte too many
  };
  for (const auto& b : broken)
    EXPECT_FALSE(DecodeHubMessage(b)) << b.size();
}

TEST(BridgeSetUp, EachSituationGivesItsMessage) {
  enum class Setup { Nothing, PlainFile, DeadSocket, SmallBlock, Server };
  struct Case {
    Setup setup;
    std::string message;  // empty: none
    int keys;             // -1 not switched, 0 off, 1 on
    bool active;
  };
  const Case cases[] = {
      {Setup::Nothing, "Communication server not started.", 0, false},
      {Setup::PlainFile, "Communication server not started.", 0, false},
      {Setup::DeadSocket, "Communication server not started.", 0, false},
      {Setup::SmallBlock, "Shareable memory connection error.", -1, false},
      {Setup::Server, "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    BridgeEnv env;
    int listener = -1;
    switch (c.setup) {
      case Setup::Nothing:
        break;
      case Setup::PlainFile:
        std::ofstream(env.SocketPath()) << "x";
        break;
      case Setup::DeadSocket:
        ::close(env.Listen());
        break;
      case Setup::SmallBlock:
        env.MakeBlock(100);
        listener = env.Listen();
        break;
      case Setup::Server:
        listener = env.Listen();
        break;
    }
    RemoteServer bridge;
    bridge.SetBlockName(env.BlockName());
    RecordingMessageBoxes boxes;
    int keys = -1;
    InitRemoteServer(bridge, 10, boxes, [&keys](bool on) { keys = on ? 1 : 0; });
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(bridge.Active(), c.active);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].body, c.message);
      EXPECT_EQ(boxes.boxes[0].caption, "Error.");
      EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
    }
    if (listener >= 0) ::close(listener);
  }
}

TEST(BridgeSetUp, AnotherUsersSocketOrBlockIsNotTrusted) {
  constexpr uid_t kOther = 65534;  // nobody
  struct Case {
    bool socketOthers;
    bool blockOthers;
    RemoteServer::InitResult result;
  };
  const Case cases[] = {{true, false, RemoteServer::InitResult::NotStarted},
                        {false, true, RemoteServer::InitResult::ConnectFailed}};
  for (const Case& c : cases) {
    BridgeEnv env;
    const int listener = env.Listen();
    env.MakeBlock(static_cast<off_t>(kSharedBlockSize));
    const std::string block = "/dev/shm" + env.BlockName();
    // Only the superuser can hand a file to another user.
    if ((c.socketOthers && ::chown(env.SocketPath().c_str(), kOther, kOther) != 0) ||
        (c.blockOthers && ::chown(block.c_str(), kOther, kOther) != 0)) {
      ::close(listener);
      GTEST_SKIP() << "cannot give files to another user here";
    }
    RemoteServer bridge;
    bridge.SetBlockName(env.BlockName());
    EXPECT_EQ(bridge.Init(10), c.result);
    EXPECT_FALSE(bridge.Active());
    ::close(listener);
  }
}

TEST(BridgeSetUp, TheBlockIsTheUsersAlone) {
  BridgeEnv env;
  SharedBlock block;
  ASSERT_EQ(block.Open(env.BlockName()), BlockOpen::Ok);
  const int fd = ::shm_open(env.BlockName().c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ::close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, static_cast<off_t>(kSharedBlockSize));
}

}  // namespace
}  // namespace orv
