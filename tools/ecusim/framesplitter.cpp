#include "framesplitter.h"

#include <algorithm>

#include "ecumodel.h"

namespace orv::sim {

namespace {

// Noise can hold a run of six bytes whose sum happens to fit; a frame found behind noise must
// also start with a family byte the ECU knows.
bool KnownFamily(std::uint8_t b) {
  return b == 0x09 || b == 0x03 || b == 0x05;
}

bool Fits(std::span<const std::uint8_t> six) {
  return Checksum(six.first(5)) == six[5];
}

// The buffer never needs more than this: anything older is noise that no frame can use.
constexpr std::size_t kMaxPending = 64;

}  // namespace

void FrameSplitter::Push(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() > kMaxPending) Drop(buffer_.size() - kMaxPending);
}

std::optional<Frame> FrameSplitter::Next() {
  if (buffer_.size() < kRequestSize) return std::nullopt;
  const std::span<const std::uint8_t> all(buffer_);
  if (Fits(all.first(kRequestSize))) return Take();
  for (std::size_t at = 1; at + kRequestSize <= buffer_.size(); ++at) {
    if (KnownFamily(buffer_[at]) && Fits(all.subspan(at, kRequestSize))) {
      Drop(at);
      return Take();
    }
  }
  return std::nullopt;
}

std::optional<Frame> FrameSplitter::NextWhenQuiet() {
  if (auto frame = Next()) return frame;
  if (buffer_.size() >= kRequestSize) return Take();
  Drop(buffer_.size());
  return std::nullopt;
}

void FrameSplitter::Clear() {
  buffer_.clear();
}

Frame FrameSplitter::Take() {
  Frame frame{};
  std::copy_n(buffer_.begin(), kRequestSize, frame.begin());
  buffer_.erase(buffer_.begin(), buffer_.begin() + kRequestSize);
  return frame;
}

void FrameSplitter::Drop(std::size_t n) {
  n = std::min(n, buffer_.size());
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  dropped_ += n;
}

}  // namespace orv::sim
