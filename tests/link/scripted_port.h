#pragma once
// A port whose every answer is set by the test: for each request, the bytes that follow the
// echo, an echo alone, silence, or a write that fails.

#include <deque>
#include <vector>

#include "base/clock.h"
#include "link/portdriver.h"

namespace orv::test {

class ScriptedPort final : public PortDriver {
 public:
  enum class Kind { Reply, EchoOnly, Silence, WriteFails, HangsUp };
  struct Answer {
    Kind kind = Kind::Reply;
    std::vector<std::uint8_t> afterEcho;  // status, checksum, data
  };

  // The answer used for every request once the script has run out.
  Answer standing{Kind::Silence, {}};
  std::deque<Answer> script;

  std::vector<std::vector<std::uint8_t>> requests;
  std::vector<std::uint32_t> firstByteWaits;

  static Answer Reply(std::vector<std::uint8_t> afterEcho) {
    return {Kind::Reply, std::move(afterEcho)};
  }
  // A good reply: status, checksum over status and data, data.
  static Answer Good(std::uint8_t status, std::vector<std::uint8_t> data) {
    unsigned sum = status;
    for (auto b : data)
      sum += b;
    std::vector<std::uint8_t> bytes{status};
    if (!data.empty()) bytes.push_back(static_cast<std::uint8_t>(sum));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return Reply(std::move(bytes));
  }

  // False while the device is away (an adapter pulled out): the port cannot be opened then.
  bool present = true;
  int connects = 0;
  // When set, a read that gets nothing waits its whole time on this clock, as a silent line does.
  FakeClock* clock = nullptr;

  bool Connect() override {
    ++connects;
    return open_ = present;
  }
  bool Disconnect() override {
    const bool was = open_;
    open_ = false;
    return was;
  }
  bool Connected() const override { return open_; }

  std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) override {
    if (!open_) return 0;
    current_ = script.empty() ? standing : script.front();
    if (!script.empty()) script.pop_front();
    if (current_.kind == Kind::WriteFails) return 0;
    requests.emplace_back(data, data + n);
    pending_.assign(data, data + n);
    if (current_.kind == Kind::Silence) pending_.clear();
    if (current_.kind == Kind::Reply)
      pending_.insert(pending_.end(), current_.afterEcho.begin(), current_.afterEcho.end());
    return n;
  }

  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t firstByteMs) override {
    firstByteWaits.push_back(firstByteMs);
    // The device went away while the reply was awaited: the driver closes the port.
    if (current_.kind == Kind::HangsUp) {
      open_ = false;
      pending_.clear();
      return 0;
    }
    if (clock != nullptr && pending_.empty()) clock->Advance(firstByteMs);
    const auto take = std::min<std::size_t>(n, pending_.size());
    std::copy_n(pending_.begin(), take, dest);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
    return static_cast<std::uint32_t>(take);
  }

 private:
  bool open_ = true;
  Answer current_;
  std::vector<std::uint8_t> pending_;
};

}  // namespace orv::test
