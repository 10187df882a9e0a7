#pragma once
// A row of COM ports for tests of the port choice and the port search.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "link/portdriver.h"

namespace orv::test {

// COM ports as the probe finds them: missing, present but silent, answering, in use, or refused
// to this user.
class PortBench final : public PortDriver {
 public:
  enum class Kind { Missing, Silent, Answers, OneByte, Held, Denied };
  std::map<int, Kind> ports;
  std::vector<int> connects;
  std::vector<std::vector<std::uint8_t>> sent;

  bool Connect() override {
    if (open_) return true;
    connects.push_back(Port());
    const auto it = ports.find(Port());
    const Kind kind = it == ports.end() ? Kind::Missing : it->second;
    open_ = kind != Kind::Missing && kind != Kind::Held && kind != Kind::Denied;
    switch (kind) {
      case Kind::Missing:
        SetConnectError({ConnectFailure::Missing, {}, {}});
        break;
      case Kind::Held:
        SetConnectError({ConnectFailure::Busy, DeviceOf(Port()), {}});
        break;
      case Kind::Denied:
        SetConnectError({ConnectFailure::Permission, DeviceOf(Port()), "dialout"});
        break;
      default:
        SetConnectError({ConnectFailure::None, DeviceOf(Port()), {}});
    }
    return open_;
  }
  // The device file a port stands for here.
  static std::string DeviceOf(int port) { return "/dev/ttyUSB" + std::to_string(port - 1); }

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
