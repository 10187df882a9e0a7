// Starts meeting over the local socket: the first listens, a later one hands its file over.

#include "app/handover_qt.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "gui_fixture.h"
#include "temp_dir.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

class HandoverQtTest : public ::testing::Test {
 protected:
  // A later start in a thread of its own: its claim blocks, while this thread's event loop lets
  // the first start answer.
  StartRole SecondStart(const std::vector<std::string>& files,
                        std::chrono::milliseconds patience = 20s) {
    std::atomic<bool> done = false;
    StartRole role = StartRole::Alone;
    std::unique_ptr<QThread> thread(QThread::create([&] {
      QtHandover second;
      role = second.Claim(socket, files, patience);
      done = true;
    }));
    thread->start();
    EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }, 60000));
    thread->wait();
    return role;
  }

  void Listen(QtHandover& first) {
    ASSERT_EQ(first.Claim(socket, {}, 1s), StartRole::First);
    first.SetReceiver([this](const std::vector<std::string>& files) { received.push_back(files); });
  }

  test::TempDir runtime;
  // Where the program itself listens with this runtime folder.
  std::filesystem::path socket = *HandoverSocketPath(runtime.path().c_str(), false);
  std::vector<std::vector<std::string>> received;
};

TEST_F(HandoverQtTest, ALaterStartHandsItsFileOverAndIsToldToEnd) {
  QtHandover first;
  Listen(first);
  EXPECT_EQ(SecondStart({"/home/u/Měření 1.dat"}), StartRole::HandedOver);
  // Without a file: the running program only comes to the front.
  EXPECT_EQ(SecondStart({}), StartRole::HandedOver);
  ASSERT_TRUE(test::WaitUntil([&] { return received.size() == 2; }, 10000));
  EXPECT_EQ(received[0], std::vector<std::string>{"/home/u/Měření 1.dat"});
  EXPECT_TRUE(received[1].empty());
}

TEST_F(HandoverQtTest, FilesHandedOverBeforeTheWindowIsUpWaitForIt) {
  QtHandover first;
  ASSERT_EQ(first.Claim(socket, {}, 1s), StartRole::First);
  EXPECT_EQ(SecondStart({"/a.dat"}), StartRole::HandedOver);
  QCoreApplication::processEvents();
  first.SetReceiver([this](const std::vector<std::string>& files) { received.push_back(files); });
  ASSERT_TRUE(test::WaitUntil([&] { return !received.empty(); }, 10000));
  EXPECT_EQ(received, std::vector<std::vector<std::string>>{{"/a.dat"}});
}

// A program that crashed left its socket (nobody listens) and its lock file (nobody holds it).
TEST_F(HandoverQtTest, ASocketLeftByACrashedProgramIsTakenOver) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::exists(socket));
  { std::ofstream(HandoverLockPath(socket)) << "left"; }

  QtHandover first;
  Listen(first);
  EXPECT_EQ(SecondStart({"/b.dat"}), StartRole::HandedOver);
  ASSERT_TRUE(test::WaitUntil([&] { return received.size() == 1; }, 10000));
  EXPECT_EQ(received[0], std::vector<std::string>{"/b.dat"});
}

// Two starts at the same moment: the lock lets only one be the first. The first never runs an
// event loop here, so the other cannot hand over and says that nobody answers.
TEST_F(HandoverQtTest, OfTwoStartsAtOnceOnlyOneBecomesTheFirst) {
  std::atomic<int> ready = 0;
  StartRole roles[2] = {StartRole::Alone, StartRole::Alone};
  std::unique_ptr<QThread> threads[2];
  for (int i = 0; i < 2; ++i) {
    threads[i].reset(QThread::create([&, i] {
      QtHandover start;
      ++ready;
      while (ready.load() < 2)
        std::this_thread::yield();
      roles[i] = start.Claim(socket, {}, 1s);
      // Both have claimed before either lets its lock go.
      ++ready;
      while (ready.load() < 4)
        std::this_thread::yield();
    }));
    threads[i]->start();
  }
  for (auto& t : threads)
    t->wait();
  const int firsts = (roles[0] == StartRole::First) + (roles[1] == StartRole::First);
  EXPECT_EQ(firsts, 1);
  EXPECT_TRUE(roles[0] == StartRole::NoAnswer || roles[1] == StartRole::NoAnswer);
}

TEST_F(HandoverQtTest, AStrangerIsDroppedAndTheNextStartStillServed) {
  QtHandover first;
  Listen(first);
  QLocalSocket stranger;
  stranger.connectToServer(QString::fromStdString(socket.string()));
  ASSERT_TRUE(
      test::WaitUntil([&] { return stranger.state() == QLocalSocket::ConnectedState; }, 10000));
  stranger.write("GET / HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(
      test::WaitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 10000));
  EXPECT_EQ(stranger.bytesAvailable(), 0);

  EXPECT_EQ(SecondStart({"/c.dat"}), StartRole::HandedOver);
  ASSERT_TRUE(test::WaitUntil([&] { return received.size() == 1; }, 10000));
  EXPECT_EQ(received[0], std::vector<std::string>{"/c.dat"});
}

TEST_F(HandoverQtTest, ANameThatIsNotUtf8CannotBeHandedOver) {
  QtHandover first;
  Listen(first);
  EXPECT_EQ(SecondStart({"/\xC8.dat"}), StartRole::Unsendable);
  // With nobody running, that start runs the program itself.
  QtHandover alone;
  EXPECT_EQ(alone.Claim(runtime.path() / "other", {"/\xC8.dat"}, 1s), StartRole::First);
}

TEST_F(HandoverQtTest, NoFolderForTheSocketMeansRunningAlone) {
  QtHandover start;
  EXPECT_EQ(start.Claim(runtime.path() / "missing" / "vna-orv.1", {}, 1s), StartRole::Alone);
}

// The built program, started as a file manager starts it, on a temporary runtime folder.
class ProgramStartTest : public HandoverQtTest {
 protected:
  void Start(QProcess& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    env.insert("APPDATA", QString::fromStdString(appData.path().string()));
    // The platform of this test: offscreen, or the X server of the tests run there.
    env.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(work.path().string()));
    program.start(ORV_PROGRAM_PATH, arguments);
    ASSERT_TRUE(program.waitForStarted(60000));
  }

  test::TempDir appData;
  test::TempDir work;
};

// A second start hands its file over as an absolute path and ends with status 0 before it makes
// its per-user folder, that is before its main window, the port and the server's block.
TEST_F(ProgramStartTest, ASecondStartHandsItsFileOverAndEndsBeforeItsWindow) {
  QtHandover first;
  Listen(first);
  QProcess second;
  Start(second, {"rec.dat"});
  ASSERT_TRUE(test::WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(test::WaitUntil([&] { return received.size() == 1; }, 10000));
  EXPECT_EQ(received[0], std::vector<std::string>{(work.path() / "rec.dat").string()});
  EXPECT_TRUE(std::filesystem::is_empty(appData.path()));
}

TEST_F(ProgramStartTest, TheFirstStartTakesTheFilesOfLaterOnes) {
  QProcess program;
  Start(program, {});
  // It listens once it runs; until then a later start finds nobody and would be the first.
  StartRole role = StartRole::NoAnswer;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        if (program.state() == QProcess::NotRunning) return true;
        if (!std::filesystem::exists(socket)) return false;
        role = SecondStart({}, 60s);
        return true;
      },
      60000));
  EXPECT_EQ(role, StartRole::HandedOver);
  program.kill();
  program.waitForFinished(60000);
}

}  // namespace
}  // namespace orv
