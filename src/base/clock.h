#pragma once
// Tick count, sleep and local time. Everything that waits or stamps a time goes through a Clock
// so that tests can run it on a fake one that never sleeps.

#include <cstdint>

namespace orv {

struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t TickMs() const = 0;
  virtual void SleepMs(std::uint32_t ms) = 0;
  virtual LocalDateTime Now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  std::uint64_t TickMs() const override;
  void SleepMs(std::uint32_t ms) override;
  LocalDateTime Now() const override;
};

// A clock for tests: time moves only when told to, or by the amount a caller sleeps.
class FakeClock final : public Clock {
 public:
  std::uint64_t TickMs() const override { return tick_; }
  void SleepMs(std::uint32_t ms) override { tick_ += ms; }
  LocalDateTime Now() const override { return now_; }

  void Advance(std::uint64_t ms) { tick_ += ms; }
  void SetTick(std::uint64_t ms) { tick_ = ms; }
  void SetNow(const LocalDateTime& now) { now_ = now; }

 private:
  std::uint64_t tick_ = 1000;
  LocalDateTime now_;
};

}  // namespace orv
