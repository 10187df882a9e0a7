/*
 * Implements the real Clock on the standard library: a monotonic millisecond tick from
 * steady_clock, a blocking sleep, and local calendar time split into fields.
 */
#include "base/clock.h"

// The real clock: the steady tick count, sleeping, and the local date and time.

#include <chrono>
#include <ctime>
#include <thread>

namespace orv {

std::uint64_t SteadyClock::TickMs() const {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::SleepMs(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalDateTime SteadyClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  // localtime_r fills the caller's tm rather than a shared static buffer, so concurrent calls
  // cannot overwrite each other.
  localtime_r(&t, &tm);
  LocalDateTime r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  // The fraction of the same instant's second, so it matches the seconds field: 12.345 s since the
  // epoch gives 345.
  r.millisecond =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return r;
}

}  // namespace orv
