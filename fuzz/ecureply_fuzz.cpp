// Every reply of the ECU passes the exchange's checks and then a decoder of the ECU's services.
// The input is what the line answers, request after request. For each reply a head byte says how
// it is made: bit 7 its length comes from the input (else the command table's), bit 6 its
// status byte comes from the input (else the good one), bit 5 its checksum comes from the input
// (else the right one), bit 4 the line stays silent; then come the bytes it takes from the
// input. The good status and checksum are the default so that the decoders behind the checks
// are reached. Once the input runs out the line is silent. Every service that reads the ECU runs
// once, in the order a technician would open them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/services.h"
#include "ecu/ecucommands.h"
#include "ecu/ecudecode.h"
#include "ecu/ecuinfo.h"
#include "ecu/enginesetup.h"
#include "ecu/errormemory.h"
#include "ecu/instruments.h"
#include "ecu/loadprofile.h"
#include "ecu/replylength.h"
#include "link/exchange.h"
#include "link/portdriver.h"

namespace {

class FuzzEcu final : public orv::PortDriver {
 public:
  FuzzEcu(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool Connect() override { return true; }
  bool Disconnect() override { return true; }
  bool Connected() const override { return true; }
  std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) override {
    std::copy_n(data, std::min<std::uint32_t>(n, orv::kRequestSize), request_.begin());
    return n;
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    if (size_ == 0) return 0;
    const std::uint8_t head = Next();
    if ((head & 0x10) != 0) return 0;
    std::vector<std::uint8_t> reply(request_.begin(), request_.end());
    unsigned count = orv::ReplyLengthOf(request_).count;
    if ((head & 0x80) != 0 || count == 0) count = Next();
    const std::uint8_t good = request_[0] == 0x09 ? 0x09 : 0x03;
    const std::uint8_t status = (head & 0x40) != 0 ? Next() : good;
    reply.push_back(status);
    if (count >= 2) {
      unsigned sum = status;
      std::vector<std::uint8_t> data(count - 2);
      for (auto& b : data) {
        b = Next();
        sum += b;
      }
      reply.push_back((head & 0x20) != 0 ? Next() : static_cast<std::uint8_t>(sum));
      reply.insert(reply.end(), data.begin(), data.end());
    }
    const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(n, reply.size()));
    std::copy_n(reply.begin(), take, dest);
    return take;
  }

 private:
  std::uint8_t Next() {
    if (size_ == 0) return 0;
    --size_;
    return *bytes_++;
  }
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::array<std::uint8_t, orv::kRequestSize> request_{};
};

class NoBoxes final : public orv::MessageBoxes {
 public:
  void Show(std::string_view, std::string_view, orv::MsgStyle) override {}
  bool Ask(std::string_view, std::string_view) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzEcu ecu(data, size);
  NoBoxes boxes;
  orv::Exchange exchange(boxes);
  exchange.SetPort(&ecu);

  // ECU information (F3).
  const orv::InfoReading info = orv::ReadInformation(exchange);
  if (info.hours) orv::HourTexts(*info.hours);
  orv::AskVIN(exchange);

  // Error memory, both tabs.
  const std::array<orv::TErrClass, orv::kListErrorCount> errors{};
  for (orv::ErrorView view : {orv::ErrorView::Active, orv::ErrorView::Stored}) {
    const orv::ErrorReading reading = orv::ReadErrorMemory(exchange, errors, view);
    for (const orv::ErrorEntry& e : reading.entries)
      if (e.number < 0 || e.number >= orv::kErrorNumbers) abort();
  }

  // Engine setup: a poll, a mode switch, the CAN node.
  orv::EngineSetup setup(exchange);
  setup.Reset();
  setup.RequestSpeed();
  setup.Poll([](std::string_view) {});
  setup.SetCanNode(1);

  // Load profile.
  orv::ReadLoadProfileText(exchange, '.');

  // Instrument calibration, every instrument.
  int instrument = 0;
  orv::InstrumentCalibration calibration(exchange, instrument, true);
  for (int i = 0; i < calibration.Count(); ++i) {
    calibration.Choose(i);
    calibration.Up();
    calibration.Down();
  }
  calibration.End();

  // Measurement: a slot and a sample.
  orv::SetSamplingSlot(exchange, 0, 0xF6B0);
  orv::AskSample(exchange);
  return 0;
}
