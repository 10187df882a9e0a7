#pragma once
// The serial port as the exchange and the port selection see it: one COM port, opened
// exclusively, written with an output time-out and read with an inter-byte input time-out.
// The properties and their limits live here; how bytes move is the job of the concrete driver
// (the real serial port, or the simulated ECU in-process).

#include <cstdint>
#include <string>
#include <utility>

namespace orv {

// Why the last Connect left the port closed.
enum class ConnectFailure {
  None,        // it opened
  Missing,     // no device behind the port number, or not a serial line
  Busy,        // another program holds the device
  Permission,  // the device is there, but this user may not open it
  Refused,     // it opened, but did not take the line settings
};

struct ConnectError {
  ConnectFailure why = ConnectFailure::None;
  std::string device;  // the device file that was tried; empty when none was found
  std::string group;   // the device's group, given with Permission: its members may open it
};

class PortDriver {
 public:
  virtual ~PortDriver() = default;

  // COM1..COM16 are ports 1..16; 0 is a custom device. Ignored while connected.
  void SetPortAdr(int port);
  int Port() const { return port_; }
  // "\\.\COMn" style name of the chosen port, kept for messages; the device is found by the
  // concrete driver.
  const std::string& PortName() const { return portName_; }

  // Bits per second. Applied at once when connected.
  void SetBaudRateValue(std::uint32_t bps);
  std::uint32_t BaudRateValue() const { return baudRate_; }

  void SetInputTimeout(std::uint32_t ms) { inputTimeout_ = ms; }
  std::uint32_t InputTimeout() const { return inputTimeout_; }
  void SetOutputTimeout(std::uint16_t ms) { outputTimeout_ = ms; }
  std::uint16_t OutputTimeout() const { return outputTimeout_; }

  // 128..8192 bytes; ignored while connected.
  void SetInBufSize(std::uint32_t bytes);
  std::uint32_t InBufSize() const { return inBufSize_; }
  void SetOutBufSize(std::uint32_t bytes);
  std::uint32_t OutBufSize() const { return outBufSize_; }

  // At least 5 ms; restarts the polling timer when connected.
  void SetPollingDelay(std::uint16_t ms);
  std::uint16_t PollingDelay() const { return pollingDelay_; }

  // Polling drops stray bytes between reads only while the pause counter is below 1.
  void PausePolling() { ++pauseCount_; }
  void ContinuePolling() { --pauseCount_; }
  int PauseCount() const { return pauseCount_; }
  bool PollingActive() const { return pauseCount_ < 1; }

  // True when the port is open (also when it already was). When false, LastConnectError says
  // why.
  virtual bool Connect() = 0;
  // What kept the last Connect from opening the port; `why` is None after one that opened.
  // Drivers that cannot tell leave it at None.
  const ConnectError& LastConnectError() const { return connectError_; }
  // Closes the port; false when it was not open.
  virtual bool Disconnect() = 0;
  virtual bool Connected() const = 0;
  // Opens the device that was open last once more, after it went away: by the name it was
  // found under (the user's link, an adapter's stable path), so that a device plugged back in
  // is found wherever it appears now, and a missing one is never stood in for by another port.
  // True when the port is open.
  virtual bool Reopen() {
    Disconnect();
    return Connect();
  }

  // Bytes taken for sending; 0 when not connected, when the device failed, or when nothing
  // could be written within OutputTimeout. A write stops once it has made no progress for
  // longer than OutputTimeout.
  virtual std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) = 0;
  // Reads up to n bytes; stops when InputTimeout has passed without a byte. 0 when not
  // connected or nothing came.
  std::uint32_t ReadData(std::uint8_t* dest, std::uint32_t n) {
    return ReadReply(dest, n, inputTimeout_);
  }
  // Like ReadData, but the first byte may take up to firstByteMs; after that InputTimeout
  // between bytes. Returns the moment n bytes are in. Never writes more than n bytes to dest:
  // bytes beyond n stay queued for the next read.
  virtual std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n,
                                  std::uint32_t firstByteMs) = 0;
  // Drops the bytes that have arrived and wait to be read. The ECU speaks only when asked, so
  // what waits before a request is sent is the late end of an earlier reply.
  virtual void DiscardInput() {}

 protected:
  // Called when a line setting changes while connected, and when the polling period changes.
  virtual void LineSettingsChanged() {}
  virtual void PollingDelayChanged() {}
  // Concrete drivers note the outcome of each Connect here.
  void SetConnectError(ConnectError error) { connectError_ = std::move(error); }

 private:
  int port_ = 2;
  std::string portName_ = "\\\\.\\COM2";
  std::uint32_t baudRate_ = 9600;
  std::uint32_t inputTimeout_ = 200;
  std::uint16_t outputTimeout_ = 500;
  std::uint32_t inBufSize_ = 2048;
  std::uint32_t outBufSize_ = 2048;
  std::uint16_t pollingDelay_ = 50;
  int pauseCount_ = 0;
  ConnectError connectError_;
};

}  // namespace orv
