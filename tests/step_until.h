#pragma once
// Waiting for a condition that steps of the test bring about, never for a fixed time.

#include <chrono>
#include <thread>

namespace orv::test {

// Repeats `step` until `done` holds, with a short pause before each step for what runs outside
// the test (a simulator's own clock, another process). False when `done` still does not hold
// after a limit far beyond what a loaded machine or a sanitizer needs.
template <class Done, class Step>
bool StepUntil(Done done, Step step, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    step();
  }
  return true;
}

}  // namespace orv::test
