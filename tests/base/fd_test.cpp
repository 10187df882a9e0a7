/*
 * Tests UniqueFd and the read and write helpers on real pipes and a temporary file. Pipe opens
 * both ends close-on-exec and gives each to a UniqueFd, so a test's descriptors close when it
 * ends. The tests check that short reads add up and that the end of input is a count, not an
 * error. They also check that failures come back as nullopt or false, that positioned reads stop
 * at the file's end, that large writes complete, and that a signal during a blocked read does not
 * end it early.
 */
#include "base/fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "step_until.h"
#include "temp_dir.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool IsOpen(int fd) {
  // F_GETFD returns -1 for a descriptor that is not open, so this tells open from closed without
  // changing anything.
  return ::fcntl(fd, F_GETFD) != -1;
}

struct Pipe {
  Pipe() {
    int fds[2] = {-1, -1};
    // If pipe2 fails, both numbers stay -1 and the two UniqueFds hold nothing.
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    in.Reset(fds[0]);
    out.Reset(fds[1]);
  }
  UniqueFd in;
  UniqueFd out;
};

Bytes Counting(std::size_t n) {
  Bytes b(n);
  // Fills n bytes with 1, 2, 3 and so on, wrapping after 255, so a misplaced or repeated chunk
  // shows as wrong values.
  std::iota(b.begin(), b.end(), std::uint8_t{1});
  return b;
}

TEST(UniqueFdTest, ClosesOnResetMoveAndEndOfLife) {
  Pipe p;
  const int a = p.in.Get();
  const int b = p.out.Get();
  {
    UniqueFd moved(std::move(p.in));
    // A moved-from UniqueFd holds nothing, while the descriptor stays open under its new owner.
    EXPECT_FALSE(p.in.Valid());
    EXPECT_TRUE(IsOpen(a));
    UniqueFd target(std::move(p.out));
    target = std::move(moved);  // drops b, takes a
    EXPECT_FALSE(IsOpen(b));
    EXPECT_EQ(target.Get(), a);
    EXPECT_FALSE(moved.Valid());
  }
  // Leaving the scope destroys target, which closes a.
  EXPECT_FALSE(IsOpen(a));

  Pipe q;
  const int c = q.in.Get();
  q.in.Reset();
  EXPECT_FALSE(IsOpen(c));
  EXPECT_FALSE(q.in.Close());  // nothing held

  // Release hands the number over without closing it; here a new UniqueFd then takes ownership.
  const int d = q.out.Release();
  EXPECT_FALSE(q.out.Valid());
  EXPECT_TRUE(IsOpen(d));
  UniqueFd again(d);
  EXPECT_TRUE(again.Close());
  EXPECT_FALSE(again.Valid());
  EXPECT_FALSE(IsOpen(d));
}

TEST(FdReadTest, ShortReadsAddUpAndTheEndStopsThem) {
  Pipe p;
  const Bytes sent = Counting(100);
  // The writer hands the bytes over in small pieces: each read returns only part of the count.
  std::thread writer([&] {
    // 100 bytes in chunks of 7 go out as fourteen pieces of 7 and a last one of 2.
    for (std::size_t at = 0; at < sent.size(); at += 7) {
      const std::size_t n = std::min<std::size_t>(7, sent.size() - at);
      ASSERT_TRUE(WriteAll(p.out.Get(), std::span(sent).subspan(at, n)));
    }
    // Closing the write end is what lets the reader see the end of input after byte 100.
    p.out.Reset();
  });
  Bytes first(60);
  // ReadExactly must loop over the partial reads until all 60 bytes are in.
  EXPECT_TRUE(ReadExactly(p.in.Get(), first));
  EXPECT_EQ(first, Bytes(sent.begin(), sent.begin() + 60));
  Bytes rest(50);  // only 40 more come before the end
  // ReadFull reports the count it got when input ends early, 40 of 50, rather than failing.
  EXPECT_EQ(ReadFull(p.in.Get(), rest), std::optional<std::size_t>(40));
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 40, sent.begin() + 60));
  writer.join();

  Bytes none(4);
  // At the end of input ReadFull gives 0, while ReadExactly fails because it could not fill the
  // buffer.
  EXPECT_EQ(ReadFull(p.in.Get(), none), std::optional<std::size_t>(0));
  EXPECT_FALSE(ReadExactly(p.in.Get(), none));
}

TEST(FdReadTest, ErrorsAreNotCounts) {
  Bytes buffer(4);
  // -1 is never an open descriptor, so each call fails in the system call, and ReadFull must say
  // nullopt rather than 0.
  EXPECT_EQ(ReadFull(-1, buffer), std::nullopt);
  EXPECT_FALSE(ReadExactly(-1, buffer));
  EXPECT_FALSE(ReadAt(-1, 0, buffer));
  EXPECT_FALSE(WriteAll(-1, buffer));
  Pipe p;
  EXPECT_FALSE(WriteAll(p.in.Get(), buffer));  // the read end takes no writes
  // Reading from the write end is an error, not an empty count.
  EXPECT_EQ(ReadFull(p.out.Get(), buffer), std::nullopt);
}

TEST(FdReadTest, ReadAtReadsWhereItIsToldAndNoFurther) {
  test::TempDir dir;
  const auto path = dir.path() / "f";
  const Bytes content = Counting(10);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), content.size());
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.Valid());

  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::optional<std::size_t> got;
  };
  const std::vector<Case> cases = {
      {0, 10, 10}, {4, 3, 3}, {8, 4, 2}, {10, 1, 0}, {~std::uint64_t{0} - 1, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // The 0xEE prefill is never compared; only the first got bytes are checked against the
    // content.
    Bytes out(c.size, 0xEE);
    EXPECT_EQ(ReadFullAt(fd.Get(), c.offset, out), c.got);
    // ReadAt succeeds only when the whole buffer was filled.
    EXPECT_EQ(ReadAt(fd.Get(), c.offset, out), c.got == c.size);
    if (c.got) {
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*c.got),
                             content.begin() + static_cast<std::ptrdiff_t>(c.offset)));
    }
  }
  // pread leaves the position alone: a plain read still starts at the beginning.
  Bytes head(2);
  ASSERT_TRUE(ReadExactly(fd.Get(), head));
  EXPECT_EQ(head, Bytes({1, 2}));
}

TEST(FdWriteTest, WritesMoreThanThePipeHoldsAtOnce) {
  Pipe p;
  // The reader runs in its own thread, so the writer is never stuck on a full pipe with nobody
  // draining it.
  const Bytes sent = Counting(1 << 20);  // far beyond a pipe's buffer: many partial writes
  Bytes received(sent.size());
  std::thread reader([&] { EXPECT_TRUE(ReadExactly(p.in.Get(), received)); });
  EXPECT_TRUE(WriteAll(p.out.Get(), sent));
  reader.join();
  EXPECT_EQ(received, sent);
}

// Global so the plain-function handler can reach it; atomic because the handler updates it while
// the main thread reads it.
std::atomic<int> signalsSeen{0};
void CountSignal(int) {
  signalsSeen.fetch_add(1);
}

// A signal that arrives while a read waits makes it fail with EINTR (no SA_RESTART here); the
// read goes on and still gets every byte.
TEST(FdReadTest, SignalDuringTheReadDoesNotCutItShort) {
  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART the blocked read returns EINTR instead of being resumed, which is the case
  // ReadExactly has to handle.
  action.sa_flags = 0;
  struct sigaction previous {};
  // The previous action is kept and restored after the join, so later tests see SIGUSR1 as before.
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  Pipe p;
  Bytes got(4);
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread reader([&] {
    ok = ReadExactly(p.in.Get(), got);
    done = true;
  });
  const std::array<std::uint8_t, 2> half = {1, 2};
  ASSERT_TRUE(WriteAll(p.out.Get(), half));
  // Once the pipe is empty the reader has the first half and waits for the rest.
  int pending = -1;
  // FIONREAD reports the bytes still waiting in the pipe; 0 means the reader has taken the first
  // two and is blocked for the rest.
  ASSERT_TRUE(test::StepUntil([&] { return pending == 0; },
                              [&] { ::ioctl(p.in.Get(), FIONREAD, &pending); }));
  const int before = signalsSeen.load();
  // The signal is sent again on each step until the handler has run three times, since one send
  // may be merged with another or arrive before the read blocks.
  ASSERT_TRUE(test::StepUntil([&] { return signalsSeen.load() >= before + 3; },
                              [&] { ::pthread_kill(reader.native_handle(), SIGUSR1); }));
  // After the signals the read is still running: EINTR did not make it return.
  EXPECT_FALSE(done.load());
  const std::array<std::uint8_t, 2> rest = {3, 4};
  ASSERT_TRUE(WriteAll(p.out.Get(), rest));
  reader.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, Bytes({1, 2, 3, 4}));
}

}  // namespace
}  // namespace orv
