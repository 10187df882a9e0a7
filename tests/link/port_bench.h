#pragma once
// A row of COM ports for tests of the port choice and the port search.

#include <algorithm>
#include <map>
#include <vector>

#include "link/portdriver.h"

namespace orv::test {

// COM ports as the probe finds them: missing, present but silent, answering, or in use.
class PortBench final : public PortDriver {
 public:
  enum class Kind { Missing, Silent, Answers, OneByte, Held };
  std::map<int, Kind> ports;
  std::vector<int> connects;
  std::vector<std::vector<std::uint8_t>> sent;

  bool Connect() override {
    if (open_) return true;
    connects.push_back(Port());
    const auto it = ports.find(Port());
    const Kind kind = it == ports.end() ? Kind::Missing : it->second;
    open_ = kind != Kind::Missing && kind != Kind::Held;
    return open_;
  }
  bool Disconnect() override {
    const bool was = open_;
    open_ = false;
    return was;
  }
  bool Connected() const override { return open_; }
  std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) override {
    if (!open_) return 0;
    sent.emplace_back(data, data + n);
    return n;
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    if (!open_) return 0;
    const Kind kind = ports[Port()];
    if (kind == Kind::Silent) return 0;
    const std::uint32_t got = kind == Kind::OneByte ? 1 : std::min<std::uint32_t>(n, 7);
    for (std::uint32_t i = 0; i < got; ++i)
      dest[i] = 0x09;
    return got;
  }

 private:
  bool open_ = false;
};

}  // namespace orv::test
