/*
 * Answers each request frame. Exchange applies the fault switches, Answer checks the checksum and
 * the CAN node unlock, and Diagnostic hands family 0x09 commands to helpers that read or change
 * the model's members. Live values and engine hours rest on two clock readings: RunningMs, which
 * never stops, and CounterMs, which leaves out frozen time. Settings, trims, slots and the error
 * memory persist across requests until a request or a test changes them.
 */
#include "ecumodel.h"

// The simulated ECU: each request frame answered from the engine's state and the settings the
// technician can change.

#include <algorithm>
#include <numeric>

#include "base/lebytes.h"
#include "parameters.h"

namespace orv::sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kCounterUnitMs = 5;
constexpr std::uint64_t kMsPerHour16 = 225000;  // 1/16 h
// The bounds that idle speed and speed limit steps are clamped to, in rpm and km/h.
constexpr int kIdleSpeedMin = 550;
constexpr int kIdleSpeedMax = 1200;
constexpr int kSpeedLimitMin = 20;
constexpr int kSpeedLimitMax = 140;

// Load profile: engine-speed classes (rpm), load classes (%), and the hours spent in each cell,
// in 1/16 h. Rows are load classes, columns speed classes; most of a life is spent lightly
// loaded near idle.
constexpr std::uint16_t kProfileRpm[5] = {800, 1100, 1400, 1700, 2000};
constexpr std::uint8_t kProfileBeta[5] = {0, 20, 40, 60, 80};
// Indexed [load class][speed class]; LoadProfileBlock reads one speed class across all five load
// classes.
constexpr std::uint16_t kProfileCells16[5][5] = {
    {1928, 323, 130, 48, 19}, {486, 411, 245, 109, 34}, {163, 302, 362, 198, 64},
    {50, 157, 267, 227, 104}, {13, 54, 142, 181, 123},
};

void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU16At(Bytes& out, std::size_t at, std::uint16_t v) {
  // Writes nothing when both bytes would not fit, so an offset past the end leaves the bytes as
  // they were.
  if (at + 1 >= out.size()) return;
  StoreLe16(out.data() + at, v);
}

// A good reply: status, then (with data) the checksum over status and data, then the data.
Bytes Good(std::uint8_t status, const Bytes& data = {}) {
  // A reply without data carries no checksum byte. With status 0x09 and data {0x10, 0x20}, the sum
  // is 0x39 and the reply is 09 39 10 20.
  if (data.empty()) return Bytes{status};
  Bytes out(data.size() + 2);
  unsigned sum = status;
  for (auto b : data)
    sum += b;
  out[0] = status;
  out[1] = static_cast<std::uint8_t>(sum & 0xFF);
  std::copy(data.begin(), data.end(), out.begin() + 2);
  return out;
}

Bytes Refuse(std::uint8_t errorByte) {
  return Bytes{errorByte};
}

int Step(std::uint8_t lo, std::uint8_t hi) {
  // The two bytes read as a signed 16-bit step, so lo 0xF6 with hi 0xFF steps by -10.
  return static_cast<std::int16_t>(Le16Of(lo, hi));
}

std::uint16_t Clamp16(std::uint64_t v) {
  // Saturates at 0xFFFF instead of wrapping.
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF));
}

std::uint16_t Before(std::uint16_t hours16, std::uint16_t ago) {
  // Hours that far back, never below 0: 4660 and 40 give 4620, 30 and 40 give 0.
  return hours16 > ago ? static_cast<std::uint16_t>(hours16 - ago) : 0;
}

}  // namespace

std::uint8_t Checksum(std::span<const std::uint8_t> bytes) {
  // Summed as unsigned int and then masked, so only the low byte of the total counts.
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF);
}

bool GovernorModeSupported(std::uint16_t blockVersion) {
  return blockVersion < 200 || (blockVersion >= 510 && blockVersion < 550);
}

EcuModel::EcuModel(const Clock& clock, EcuConfig config)
    : clock_(clock),
      config_(std::move(config)),
      startTick_(clock.TickMs()),
      idleSpeed_(config_.idleSpeed),
      vehicleSpeedLimit_(config_.vehicleSpeedLimit),
      governorMode_(config_.governorMode),
      canNode_(config_.canNode) {
  // Slot 0 starts on the time counter, so a live-value reply leads with it until a 0x85 request
  // reassigns that slot.
  slots_[0] = addr::kTimeCounter;
  if (config_.startWithErrors) {
    // With the default total of 4660, the first/last hours become 4620/4660, 3760/4350 and
    // 3160/3160; only flags 0x41 has the 0x40 bit, so only error 3 counts in ActiveErrors.
    const std::uint16_t total = config_.hours16[0];
    // A coolant sensor reading out of range right now, an overspeed and a low oil pressure
    // from earlier runs.
    errors_[3] = ErrorRecord{1021, 0x41, 2, Before(total, 40), total};
    errors_[17] = ErrorRecord{300, 0x01, 4, Before(total, 900), Before(total, 310)};
    errors_[42] = ErrorRecord{3000, 0x03, 1, Before(total, 1500), Before(total, 1500)};
  }
}

void EcuModel::SetFaults(const Faults& faults) {
  const std::uint64_t now = clock_.TickMs();
  // Turning the freeze on notes when; turning it off adds the frozen span to frozenMs_. Setting a
  // freeze that is already on keeps the first freezeTick_.
  if (faults.freezeTime && !faults_.freezeTime) freezeTick_ = now;
  if (!faults.freezeTime && faults_.freezeTime) frozenMs_ += now - freezeTick_;
  faults_ = faults;
  // Restarting the count makes vanishAfter and dropEvery count from this call.
  sinceFaults_ = 0;
}

bool EcuModel::Vanished() const {
  // With vanishAfter 3, the first three requests after SetFaults are answered and no later one is.
  return faults_.vanishAfter > 0 && sinceFaults_ >= faults_.vanishAfter;
}

LineAnswer EcuModel::Exchange(std::span<const std::uint8_t> request) {
  // A span of the wrong length is not even counted in RequestCount.
  if (request.size() != kRequestSize) return {};
  ++requestCount_;
  // Checked before sinceFaults_ grows, so once vanished the counter stays where it is.
  if (Vanished()) return {};
  ++sinceFaults_;
  if (faults_.dropReplies) return {};
  // With dropEvery 3, the 3rd, 6th, 9th and so on request after SetFaults gets nothing.
  if (faults_.dropEvery > 0 && sinceFaults_ % faults_.dropEvery == 0) return {};
  LineAnswer answer;
  answer.echo = true;
  if (faults_.echoOnly) return answer;
  // An error byte replaces the whole answer, so Answer does not run and no state changes; the echo
  // still comes back.
  if (faults_.errorByte) {
    answer.reply = Refuse(*faults_.errorByte);
    return answer;
  }
  answer.reply = Answer(request);
  // Answer has already run, so a request with a spoilt reply still changes the model; one-byte
  // refusals carry no checksum and stay as they are.
  if (faults_.badChecksum && answer.reply.size() >= 2)
    answer.reply[1] = static_cast<std::uint8_t>(answer.reply[1] + 1);
  return answer;
}

std::vector<std::uint8_t> EcuModel::Answer(std::span<const std::uint8_t> r) {
  // A bad checksum returns before the unlock flag is cleared, so a corrupted frame between the
  // unlock and the node change leaves the unlock in force.
  if (Checksum(r.first(5)) != r[5]) return Refuse(kErrChecksum);
  // The CAN node may be set only by the request that directly follows the unlock (or repeats
  // of it, when a reply got lost); anything else locks it again.
  const bool unlocked = canChangeUnlocked_;
  canChangeUnlocked_ = false;
  const std::uint8_t family = r[0];
  if (family == 0x09) return Diagnostic(r[1], r[2], r[3], r[4]);
  if (family == 0x03 && r[1] == 0x90 && r[2] == 0xF6 && r[3] == 0 && r[4] == 0) {
    canChangeUnlocked_ = true;
    return Good(kStatusCanNode);
  }
  if (family == 0x05 && r[2] == 0x00 && r[3] == 0xFF && r[4] == 0x00) {
    if (!unlocked) return Refuse(kErrAccessRestricted);
    // Byte 1 of the frame is the new node, taken without a range check; the reply repeats it.
    canNode_ = r[1];
    canChangeUnlocked_ = true;
    return Good(kStatusCanNode, {canNode_, 0x00, 0xFF, 0x00});
  }
  return Refuse(kErrUnknownCommand);
}

std::vector<std::uint8_t> EcuModel::Diagnostic(std::uint8_t command, std::uint8_t arg,
                                               std::uint8_t lo, std::uint8_t hi) {
  // Most commands want bytes 3 and 4 both zero; a break below falls to the unknown-command refusal
  // after the switch.
  const bool noArgs = lo == 0 && hi == 0;
  switch (command) {
    case 0x80:
      if (arg != 0 || !noArgs) break;
      {
        Bytes d;
        PutU16(d, config_.blockVersion);
        PutU16(d, config_.versionWord1);
        PutU16(d, config_.versionWord2);
        PutU16(d, config_.applicationId);
        return Good(kStatusDiagnostic, d);
      }
    case 0x81:
      if (!noArgs) break;
      if (arg == 0) {
        Bytes d;
        for (auto h : Hours16())
          PutU16(d, h);
        // The rack zero goes out in sixteenths: 677 gives 10832.
        PutU16(d, Clamp16(config_.rackZero * 16u));
        return Good(kStatusDiagnostic, d);
      }
      // The CAN node travels in the second of the four data bytes.
      if (arg == 1) return Good(kStatusDiagnostic, {0x00, canNode_, 0x00, 0x00});
      break;
    case 0x82:
      if (!noArgs) break;
      if (arg == 0) {
        // Unprogrammed, the text is 32 bytes 0xFF; programmed, it is the VIN zero-padded and cut
        // after 32 characters.
        Bytes d(32, 0xFF);
        if (config_.vinProgrammed) {
          std::fill(d.begin(), d.end(), 0x00);
          const std::size_t n = std::min<std::size_t>(config_.vin.size(), d.size());
          std::copy_n(config_.vin.begin(), n, d.begin());
        }
        return Good(kStatusDiagnostic, d);
      }
      if (arg == 1)
        return Good(kStatusDiagnostic,
                    Bytes(config_.instrumentCode.begin(), config_.instrumentCode.end()));
      break;
    case 0x83:
      return ErrorMemory(arg, lo, hi);
    case 0x84:
      // The fifth byte is the number of channel words wanted.
      if (arg != 0 || lo != 0 || hi >= kSamplingSlots) break;
      // LiveValues sends slots 0 through hi, so hi 2 gives three words (6 data bytes) with slot 0
      // first; hi must stay below 16 so that slot exists.
      return LiveValues(hi);
    case 0x85:
      if (arg >= kSamplingSlots) break;
      // Any slot, slot 0 included, may be reassigned, and the address is taken as sent.
      slots_[arg] = Le16Of(lo, hi);
      return Good(kStatusDiagnostic);
    case 0x88:
      return Calibration(arg, lo, hi);
    case 0x89:
      return EngineSetting(arg, lo, hi);
    case 0x8A:
      if (!config_.loadProfileSupported || arg > 4 || !noArgs) break;
      return LoadProfileBlock(arg);
    default:
      break;
  }
  return Refuse(kErrUnknownCommand);
}

std::vector<std::uint8_t> EcuModel::ErrorMemory(std::uint8_t arg, std::uint8_t lo,
                                                std::uint8_t hi) {
  if (arg == 0 && lo == 0 && hi == 0) {
    // The 128 numbers fit in 16 bytes, with number n at bit n%8 of byte n/8: errors 3, 17 and 42
    // set 0x08 in byte 0, 0x02 in byte 2 and 0x04 in byte 5.
    Bytes bitmap(kErrorNumbers / 8, 0);
    for (int n = 0; n < kErrorNumbers; ++n)
      if (errors_[n]) bitmap[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
    return Good(kStatusDiagnostic, bitmap);
  }
  // lo and hi both 0xFF clear the whole memory; any other arg 1 request needs hi 0 and names one
  // number.
  if (arg == 1 && lo == 0xFF && hi == 0xFF) {
    errors_.fill(std::nullopt);
    return Good(kStatusDiagnostic);
  }
  if (arg == 1 && hi == 0 && lo < kErrorNumbers) {
    errors_[lo].reset();
    return Good(kStatusDiagnostic);
  }
  if (arg == 2 && hi == 0 && lo < kErrorNumbers) {
    // An empty number still gets 12 zero bytes rather than a refusal; bytes 5, 10 and 11 are zero
    // in every reply.
    Bytes d(12, 0);
    if (const auto& e = errors_[lo]) {
      PutU16At(d, 0, e->value);
      PutU16At(d, 2, e->occurrences);
      d[4] = e->flags;
      PutU16At(d, 6, e->firstHours16);
      PutU16At(d, 8, e->lastHours16);
    }
    return Good(kStatusDiagnostic, d);
  }
  return Refuse(kErrUnknownCommand);
}

std::vector<std::uint8_t> EcuModel::LiveValues(std::uint8_t words) {
  // Reading the engine once gives every word of one reply the same instant.
  const EngineState state = Engine();
  Bytes d;
  for (int slot = 0; slot <= words && slot < kSamplingSlots; ++slot)
    PutU16(d, slots_[slot] ? WordFor(*slots_[slot], state) : 0);
  return Good(kStatusDiagnostic, d);
}

std::vector<std::uint8_t> EcuModel::Calibration(std::uint8_t arg, std::uint8_t lo,
                                                std::uint8_t hi) {
  switch (arg) {
    case 0:  // end of calibration: the trims are kept
      if (lo != 0 || hi != 0) break;
      return Good(kStatusDiagnostic);
    case 1:
      // Trims only add up, without bounds; the tachometer step is signed 16-bit, and the
      // thermometer steps are signed 8-bit (0xFB is -5).
      tachometerTrim_ += Step(lo, hi);
      return Good(kStatusDiagnostic);
    case 3:  // thermometer, first of the pair: the step in the fifth byte
      if (lo != 0) break;
      thermometerTrim_[0] += static_cast<std::int8_t>(hi);
      return Good(kStatusDiagnostic);
    case 4:  // thermometer, second of the pair: the step in the fourth byte
      if (hi != 0) break;
      thermometerTrim_[1] += static_cast<std::int8_t>(lo);
      return Good(kStatusDiagnostic);
    default:
      break;
  }
  return Refuse(kErrUnknownCommand);
}

std::vector<std::uint8_t> EcuModel::EngineSetting(std::uint8_t arg, std::uint8_t lo,
                                                  std::uint8_t hi) {
  Bytes d;
  switch (arg) {
    case 0:
      idleSpeed_ = static_cast<std::uint16_t>(
          std::clamp(idleSpeed_ + Step(lo, hi), kIdleSpeedMin, kIdleSpeedMax));
      PutU16(d, idleSpeed_);
      return Good(kStatusDiagnostic, d);
    case 1:
      vehicleSpeedLimit_ = static_cast<std::uint16_t>(
          std::clamp(vehicleSpeedLimit_ + Step(lo, hi), kSpeedLimitMin, kSpeedLimitMax));
      PutU16(d, vehicleSpeedLimit_);
      return Good(kStatusDiagnostic, d);
    case 2:
      // Reading (arg 2) and setting (arg 3) the governor mode exist only on supported block
      // versions.
      if (!GovernorModeSupported(config_.blockVersion) || lo != 0 || hi != 0) break;
      return Good(kStatusDiagnostic, {governorMode_});
    case 3:
      if (!GovernorModeSupported(config_.blockVersion) || hi != 0) break;
      // Only the two known modes are taken; the reply tells the mode in force either way.
      if (!config_.refuseModeSwitch && lo <= 1) governorMode_ = lo;
      return Good(kStatusDiagnostic, {governorMode_});
    default:
      break;
  }
  return Refuse(kErrUnknownCommand);
}

std::vector<std::uint8_t> EcuModel::LoadProfileBlock(std::uint8_t row) const {
  Bytes d(20, 0);
  // row picks a speed class. The 20 bytes are zeros, then its rpm at bytes 1-2, then from byte 5
  // one 3-byte group per load class: the load percent, then the hours at 6+3j.
  if (row >= 5) return Refuse(kErrUnknownCommand);
  PutU16At(d, 1, kProfileRpm[row]);
  for (int j = 0; j < 5; ++j) {
    d[5 + 3 * j] = kProfileBeta[j];
    PutU16At(d, 6 + 3 * j, kProfileCells16[j][row]);
  }
  return Good(kStatusDiagnostic, d);
}

std::uint64_t EcuModel::RunningMs() const {
  // Never stops, so engine hours and the engine's state keep running while the counter is frozen.
  return clock_.TickMs() - startTick_;
}

std::uint64_t EcuModel::CounterMs() const {
  // While frozen, now is the freeze's start, so the counter shows that moment; frozenMs_ takes out
  // earlier freezes.
  const std::uint64_t now = faults_.freezeTime ? freezeTick_ : clock_.TickMs();
  return now - startTick_ - frozenMs_;
}

std::uint16_t EcuModel::TimeCounter() const {
  // 225090 ms are 45018 units, which wrap to 1.
  return static_cast<std::uint16_t>((CounterMs() / kCounterUnitMs) % kTimeCounterWrap);
}

std::array<std::uint16_t, 4> EcuModel::Hours16() const {
  // The engine idles most of the time it runs here, so idle hours grow with the total.
  const std::uint64_t grown = RunningMs() / kMsPerHour16;
  return {Clamp16(config_.hours16[0] + grown), Clamp16(config_.hours16[1] + grown),
          config_.hours16[2], config_.hours16[3]};
}

int EcuModel::ActiveErrors() const {
  return static_cast<int>(std::count_if(errors_.begin(), errors_.end(),
                                        [](const auto& e) { return e && (e->flags & 0x40) != 0; }));
}

EngineState EcuModel::Engine() const {
  EngineInputs in;
  in.seconds = static_cast<double>(RunningMs()) / 1000.0;
  in.idleSpeed = idleSpeed_;
  in.speedLimit = vehicleSpeedLimit_;
  in.governorMode = governorMode_;
  in.canNode = canNode_;
  in.activeErrors = static_cast<std::uint16_t>(ActiveErrors());
  // Each call reads the clock anew, so two calls may give different states.
  in.engineHours16 = Hours16()[0];
  in.timeCounter = TimeCounter();
  in.tachometerTrim = tachometerTrim_;
  return SimulateEngine(in);
}

std::uint16_t EcuModel::WordFor(std::uint16_t address, const EngineState& state) const {
  if (const Parameter* p = FindParameter(address)) return RawWord(*p, state);
  return UnknownAddressWord(address);
}

std::uint16_t EcuModel::LiveWord(std::uint16_t address) const {
  return WordFor(address, Engine());
}

std::optional<std::uint16_t> EcuModel::SlotAddress(int slot) const {
  // An out-of-range slot gives nullopt, the same as an unassigned one.
  if (slot < 0 || slot >= kSamplingSlots) return std::nullopt;
  return slots_[slot];
}

std::optional<ErrorRecord> EcuModel::Error(int number) const {
  if (number < 0 || number >= kErrorNumbers) return std::nullopt;
  return errors_[number];
}

std::vector<int> EcuModel::ErrorNumbers() const {
  std::vector<int> out;
  for (int n = 0; n < kErrorNumbers; ++n)
    if (errors_[n]) out.push_back(n);
  return out;
}

void EcuModel::SetError(int number, const ErrorRecord& record) {
  // Out-of-range numbers are ignored, here and in RemoveError.
  if (number < 0 || number >= kErrorNumbers) return;
  errors_[number] = record;
}

void EcuModel::RemoveError(int number) {
  if (number < 0 || number >= kErrorNumbers) return;
  errors_[number].reset();
}

}  // namespace orv::sim
