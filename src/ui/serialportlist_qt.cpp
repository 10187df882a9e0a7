#include "ui/serialportlist_qt.h"

// The machine's serial ports as the toolkit lists them.

#include <QFile>
#include <QSerialPortInfo>

namespace orv {

std::vector<SerialPortEntry> QtSerialPortList::Present() {
  std::vector<SerialPortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SerialPortEntry e;
    // Listed ttyS ports have a UART behind them: the toolkit asks the driver before it lists one.
    if (!ClassifySerialPort(info.portName().toStdString(), info.hasVendorIdentifier(), true,
                            e.kind))
      continue;
    e.device = QFile::encodeName(info.systemLocation()).toStdString();
    if (e.kind == SerialPortKind::Adapter) e.stablePath = StableSerialPath(byIdDir_, e.device);
    const QString product = info.description().isEmpty() ? info.manufacturer() : info.description();
    e.product = product.toStdString();
    ports.push_back(std::move(e));
  }
  return ports;
}

}  // namespace orv
