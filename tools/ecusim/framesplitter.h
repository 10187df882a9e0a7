#pragma once
// Cuts the byte stream that reaches the simulated ECU into 6-byte request frames. A frame whose
// checksum fits is taken at once. Bytes in front of a fitting frame (noise on the line, the tail
// of a frame cut short) are dropped. When the line falls quiet, what is left is taken as one
// frame even if its checksum is wrong, so that the ECU can answer it with a checksum error; a
// remainder shorter than a frame is dropped.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv::sim {

using Frame = std::array<std::uint8_t, 6>;

class FrameSplitter {
 public:
  void Push(std::span<const std::uint8_t> bytes);
  // The next frame whose checksum fits, if one is in.
  std::optional<Frame> Next();
  // The line has been quiet for longer than a frame takes: the next frame, checksum or not.
  std::optional<Frame> NextWhenQuiet();
  std::size_t Pending() const { return buffer_.size(); }
  // Bytes thrown away as noise so far.
  std::size_t Dropped() const { return dropped_; }
  void Clear();

 private:
  Frame Take();
  void Drop(std::size_t n);

  std::vector<std::uint8_t> buffer_;
  std::size_t dropped_ = 0;
};

}  // namespace orv::sim
