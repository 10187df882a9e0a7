#pragma once
// The pseudo-terminal that stands in for the ECU's serial line: the simulator holds the master
// side, the program under test opens the slave device like a serial port.

#include <string>

#include "base/fd.h"

namespace orv::sim {

class PtyLine {
 public:
  PtyLine() = default;
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;
  ~PtyLine();

  // Opens the master (non-blocking) and sets the line raw, 38400 baud, 8N1. Returns an error
  // text, empty on success.
  std::string Open();
  void Close();
  int Fd() const { return fd_.Get(); }
  const std::string& DevicePath() const { return device_; }
  // The other side closed the device: drop the replies it did not read (they would greet the
  // next opener) and set the line raw again.
  void Reset();
  // True when nobody has the device open (after someone had).
  bool PeerGone() const;

 private:
  void SetRaw(int fd) const;

  UniqueFd fd_;
  std::string device_;
};

}  // namespace orv::sim
