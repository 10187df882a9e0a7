#pragma once
// The real serial port: one COM device opened exclusively, set to the line settings the ECU
// speaks, written with a stall time-out and read with an inter-byte time-out. Everything runs
// on the user-interface thread: reads and writes block it on purpose, and the polling timer
// drops stray bytes between exchanges while polling is not paused.

#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/portdriver.h"

namespace orv {

// Why a serial device did not open, from the toolkit's error and whether the file's access
// rights refuse this user (the toolkit reports a busy device as a permission error too).
ConnectFailure OpenFailure(QSerialPort::SerialPortError error, bool accessDenied);

// The name of the group that owns `device` (its number when the group has no name); empty when
// the file cannot be looked at.
std::string DeviceGroupName(const std::filesystem::path& device);

class TCommPortDriver : public QObject, public PortDriver {
  Q_OBJECT

 public:
  // Tells which device file stands for a port number; an empty path means "no such port".
  using DeviceResolver = std::function<std::filesystem::path(int port)>;

  explicit TCommPortDriver(DeviceResolver resolver, QObject* parent = nullptr);
  ~TCommPortDriver() override;

  TCommPortDriver(const TCommPortDriver&) = delete;
  TCommPortDriver& operator=(const TCommPortDriver&) = delete;

  bool Connect() override;
  bool Disconnect() override;
  bool Connected() const override;
  bool Reopen() override;
  // Bytes taken from the device and waiting for a read: never more than InBufSize, as the
  // device keeps the rest (and the sender is held back) until a read makes room.
  std::uint64_t InputQueued() const { return static_cast<std::uint64_t>(port_.bytesAvailable()); }

  std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) override;
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t firstByteMs) override;
  void DiscardInput() override;

  // The device file the port was opened on (links resolved); empty while not connected.
  const std::filesystem::path& DevicePath() const { return devicePath_; }

 protected:
  void LineSettingsChanged() override;
  void PollingDelayChanged() override;

 private:
  // Opens the device found under this name (a device file or a link to one).
  bool Open(const std::filesystem::path& named);
  bool ApplyLineSettings();
  // Notes why Connect failed; returns false for Connect to hand on.
  bool Fail(ConnectFailure why, const std::filesystem::path& device);
  void OnPollTimer();
  // True when the device has hung up: a pulled adapter, or the far end of a pseudo-terminal
  // closed. The port is then closed so that callers see "not connected" from here on.
  bool DropIfGone();
  void Close();

  DeviceResolver resolver_;
  QSerialPort port_;
  QTimer pollTimer_;
  std::vector<char> scratch_;
  std::filesystem::path devicePath_;
  // The name the open device was found under, kept after it closes for Reopen.
  std::filesystem::path openedName_;
  int openedPort_ = 0;
};

}  // namespace orv
