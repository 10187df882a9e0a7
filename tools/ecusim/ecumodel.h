#pragma once
// The simulated ECU: takes one 6-byte request frame and gives the bytes the ECU sends back
// after the line's echo (status, checksum, data), like an engine that is running. Everything
// the technician can change through the program (error memory, idle speed, speed limit,
// governor mode, CAN node, sampling slots, instrument trims) changes here and stays changed.
//
// Time comes from an injected Clock: the ECU's time counter counts 5 ms units from the moment
// the model was built and wraps after 225.085 s; the engine's duty cycle runs on the same clock.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine.h"

namespace orv::sim {

inline constexpr std::size_t kRequestSize = 6;
inline constexpr std::uint8_t kStatusDiagnostic = 0x09;  // family 0x09 replies
inline constexpr std::uint8_t kStatusCanNode = 0x03;     // the two CAN node requests
inline constexpr std::uint8_t kErrChecksum = 0x1F;
inline constexpr std::uint8_t kErrUnknownCommand = 0x2F;
inline constexpr std::uint8_t kErrAccessRestricted = 0x6F;
inline constexpr std::uint16_t kTimeCounterWrap = 45017;  // 5 ms units: 225.085 s
inline constexpr int kErrorNumbers = 128;
inline constexpr int kSamplingSlots = 16;  // slot 0 and the 15 channel slots
inline constexpr std::uint32_t kEcuBaud = 38400;

// Sum of the bytes modulo 256: the checksum of requests and replies.
std::uint8_t Checksum(std::span<const std::uint8_t> bytes);

// Block versions below 200 and from 510 to 549 know the governor mode commands; the others
// answer them as unknown commands.
bool GovernorModeSupported(std::uint16_t blockVersion);

// Who the ECU is. Read at every request, so a test may change it on a running model.
struct EcuConfig {
  std::uint16_t blockVersion = 520;
  std::uint16_t versionWord1 = 3;  // d2-d3 of the identification
  std::uint16_t versionWord2 = 1;  // d4-d5: the program shows "V520.1.3"
  std::uint16_t applicationId = 31407;
  bool vinProgrammed = true;              // false: the identification text is 32 bytes 0xFF
  std::string vin = "XTC74051RN0123456";  // at most 32 characters, zero-padded
  std::array<std::uint8_t, 32> instrumentCode = {0x68, 0x86, 0x75, 0x79, 0x12, 0x04, 0x9E, 0x0A,
                                                 0x05, 0x03, 0x03, 0x01, 0x05, 0x02, 0xCA, 0x07,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Engine hours at start in 1/16 h: total, idle, part load, high load. Total and idle grow
  // by 1/16 h every 225 s of running.
  std::array<std::uint16_t, 4> hours16 = {4660, 1650, 1720, 905};
  std::uint16_t rackZero = 677;
  bool loadProfileSupported = true;  // false: the load-profile request is unknown
  bool refuseModeSwitch = false;     // true: a running engine that keeps its governor mode

  // Starting values of the settings the program changes; read once, at construction.
  std::uint16_t idleSpeed = 800;         // rpm
  std::uint16_t vehicleSpeedLimit = 90;  // km/h
  std::uint8_t governorMode = 0;         // 0 torque mode, 1 all-speed governor
  std::uint8_t canNode = 1;
  bool startWithErrors = true;  // one active and two stored errors
};

// Fault switches, settable at any time with SetFaults.
struct Faults {
  bool dropReplies = false;  // nothing comes back, not even the echo
  bool echoOnly = false;     // the echo comes back, the ECU stays silent
  bool badChecksum = false;  // the reply's checksum byte is off by one (replies of 2+ bytes)
  std::optional<std::uint8_t> errorByte;  // every request is answered with this byte alone
  bool freezeTime = false;                // the time counter stands still
  // After this many requests (counted from SetFaults) the ECU is gone for good: no echo, no
  // reply. 0: never.
  std::uint32_t vanishAfter = 0;
  // Every N-th request (counted from SetFaults) gets nothing back, not even the echo: a reply
  // lost now and then. 0: never.
  std::uint32_t dropEvery = 0;
};

// What comes back on the line for one request.
struct LineAnswer {
  bool echo = false;                // the request's own six bytes come back first
  std::vector<std::uint8_t> reply;  // then these: status, checksum, data
};

// One entry of the error memory.
struct ErrorRecord {
  std::uint16_t value = 0;         // d0-d1 of the details
  std::uint8_t flags = 0x01;       // d4: 0x40 active, 0x01 stored
  std::uint16_t occurrences = 1;   // d2-d3
  std::uint16_t firstHours16 = 0;  // d6-d7, engine hours when first seen
  std::uint16_t lastHours16 = 0;   // d8-d9, engine hours when last seen
};

class EcuModel {
 public:
  explicit EcuModel(const Clock& clock, EcuConfig config = {});

  // The answer to one request frame (the checksum in byte 5). A span of another length is
  // noise to the ECU: no answer.
  LineAnswer Exchange(std::span<const std::uint8_t> request);
  // The bytes after the echo, empty when the ECU does not answer.
  std::vector<std::uint8_t> Reply(std::span<const std::uint8_t> request) {
    return Exchange(request).reply;
  }

  void SetFaults(const Faults& faults);
  const Faults& GetFaults() const { return faults_; }
  // True once the vanish switch has run out: nothing will ever be answered again.
  bool Vanished() const;
  // Every frame handed to Exchange.
  std::uint32_t RequestCount() const { return requestCount_; }

  EcuConfig& Config() { return config_; }
  const EcuConfig& Config() const { return config_; }

  // The time counter as the live values report it now.
  std::uint16_t TimeCounter() const;
  // The engine as the live values report it now.
  EngineState Engine() const;
  // The word the live values report for an address now.
  std::uint16_t LiveWord(std::uint16_t address) const;
  // Address assigned to a slot (0..15); nothing when unassigned or out of range.
  std::optional<std::uint16_t> SlotAddress(int slot) const;

  std::uint16_t IdleSpeed() const { return idleSpeed_; }
  std::uint16_t VehicleSpeedLimit() const { return vehicleSpeedLimit_; }
  std::uint8_t GovernorMode() const { return governorMode_; }
  std::uint8_t CanNode() const { return canNode_; }
  int TachometerTrim() const { return tachometerTrim_; }
  // Sums of the steps of the two thermometer requests.
  std::array<int, 2> ThermometerTrim() const { return thermometerTrim_; }
  // Engine hours now in 1/16 h: total, idle, part load, high load.
  std::array<std::uint16_t, 4> Hours16() const;

  // The error memory: error numbers 0..127.
  std::optional<ErrorRecord> Error(int number) const;
  std::vector<int> ErrorNumbers() const;
  void SetError(int number, const ErrorRecord& record);
  void RemoveError(int number);

 private:
  std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> request);
  std::vector<std::uint8_t> Diagnostic(std::uint8_t command, std::uint8_t arg, std::uint8_t lo,
                                       std::uint8_t hi);
  std::vector<std::uint8_t> ErrorMemory(std::uint8_t arg, std::uint8_t lo, std::uint8_t hi);
  std::vector<std::uint8_t> LiveValues(std::uint8_t words);
  std::vector<std::uint8_t> EngineSetting(std::uint8_t arg, std::uint8_t lo, std::uint8_t hi);
  std::vector<std::uint8_t> Calibration(std::uint8_t arg, std::uint8_t lo, std::uint8_t hi);
  std::vector<std::uint8_t> LoadProfileBlock(std::uint8_t row) const;
  std::uint16_t WordFor(std::uint16_t address, const EngineState& state) const;
  std::uint64_t RunningMs() const;
  std::uint64_t CounterMs() const;
  int ActiveErrors() const;

  const Clock& clock_;
  EcuConfig config_;
  Faults faults_;
  std::uint64_t startTick_ = 0;
  std::uint64_t freezeTick_ = 0;  // when the time counter was frozen
  std::uint64_t frozenMs_ = 0;    // time spent frozen before the current freeze
  std::uint32_t requestCount_ = 0;
  std::uint32_t sinceFaults_ = 0;

  std::uint16_t idleSpeed_;
  std::uint16_t vehicleSpeedLimit_;
  std::uint8_t governorMode_;
  std::uint8_t canNode_;
  bool canChangeUnlocked_ = false;
  int tachometerTrim_ = 0;
  std::array<int, 2> thermometerTrim_{};
  std::array<std::optional<ErrorRecord>, kErrorNumbers> errors_{};
  std::array<std::optional<std::uint16_t>, kSamplingSlots> slots_{};
};

}  // namespace orv::sim
