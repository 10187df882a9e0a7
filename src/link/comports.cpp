#include "link/comports.h"

// COM numbers for the machine's serial ports: the ports/comN links read, new USB adapters
// numbered, a port's device described, and the survey of them all.

#include <algorithm>
#include <array>
#include <system_error>

#include "common/catalogue.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// Links may name COM1..COM16, the port numbers a device can stand behind.
constexpr int kLinkablePorts = 16;

fs::path LinkOf(const fs::path& userDir, int port) {
  return userDir / "ports" / ("com" + std::to_string(port));
}

bool LinkThere(const fs::path& link) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(link, ec));
}

std::string BuiltInDevice(int port) {
  return "/dev/ttyS" + std::to_string(port - 1);
}

// Where a link points as written, and the device file it leads to (both empty when unknown).
struct LinkTarget {
  std::string written;
  std::string real;
};

LinkTarget TargetOf(const fs::path& link) {
  LinkTarget t;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(link, ec))) {
    const fs::path written = fs::read_symlink(link, ec);
    if (!ec) t.written = written.string();
  }
  const fs::path real = fs::canonical(link, ec);
  if (!ec) t.real = real.string();
  return t;
}

// The entry a link names: by what it says (the stable name or the device file), else by the
// device it leads to.
const SerialPortEntry* EntryOf(const LinkTarget& t, const std::vector<SerialPortEntry>& present) {
  for (const SerialPortEntry& e : present) {
    if (e.kind == SerialPortKind::Placeholder) continue;
    if (!t.written.empty() && (t.written == e.stablePath || t.written == e.device)) return &e;
  }
  if (t.real.empty()) return nullptr;
  for (const SerialPortEntry& e : present) {
    if (e.kind == SerialPortKind::Placeholder) continue;
    std::error_code ec;
    if (e.device == t.real || fs::canonical(e.device, ec).string() == t.real) return &e;
  }
  return nullptr;
}

bool HasBuiltIn(const std::vector<SerialPortEntry>& present, int port) {
  const std::string device = BuiltInDevice(port);
  return std::any_of(present.begin(), present.end(), [&](const SerialPortEntry& e) {
    return e.kind == SerialPortKind::BuiltIn && e.device == device;
  });
}

}  // namespace

std::vector<int> NumberNewAdapters(const fs::path& userDir,
                                   const std::vector<SerialPortEntry>& present) {
  std::vector<int> given;
  if (userDir.empty()) return given;

  // The adapters some link already names (the user's links count as much as ours).
  std::vector<std::string> known;
  std::array<bool, kLinkablePorts + 1> taken{};
  for (int n = 1; n <= kLinkablePorts; ++n) {
    const fs::path link = LinkOf(userDir, n);
    if (!LinkThere(link)) continue;
    taken[static_cast<std::size_t>(n)] = true;
    if (const SerialPortEntry* e = EntryOf(TargetOf(link), present)) known.push_back(e->Key());
  }
  for (int n = 1; n <= kNumberedComPorts; ++n) {
    if (HasBuiltIn(present, n)) taken[static_cast<std::size_t>(n)] = true;
  }

  std::vector<const SerialPortEntry*> fresh;
  for (const SerialPortEntry& e : present) {
    if (e.kind != SerialPortKind::Adapter || e.Key().empty()) continue;
    if (std::find(known.begin(), known.end(), e.Key()) != known.end()) continue;
    const bool twin = std::any_of(fresh.begin(), fresh.end(),
                                  [&](const SerialPortEntry* f) { return f->Key() == e.Key(); });
    if (!twin) fresh.push_back(&e);
  }
  std::sort(fresh.begin(), fresh.end(),
            [](const SerialPortEntry* a, const SerialPortEntry* b) { return a->Key() < b->Key(); });

  std::error_code ec;
  if (!fresh.empty()) fs::create_directories(userDir / "ports", ec);
  int n = 1;
  for (const SerialPortEntry* e : fresh) {
    for (;; ++n) {
      while (n <= kNumberedComPorts && taken[static_cast<std::size_t>(n)])
        ++n;
      if (n > kNumberedComPorts) return given;  // every number is in use
      const fs::path link = LinkOf(userDir, n);
      fs::create_symlink(e->Key(), link, ec);
      taken[static_cast<std::size_t>(n)] = true;
      if (!ec) {
        given.push_back(n);
        break;
      }
      // Another instance of the program may have numbered this adapter a moment ago; any
      // other failure (a folder we may not write) ends the numbering for now.
      if (!LinkThere(link)) return given;
      if (TargetOf(link).written == e->Key()) break;
    }
  }
  return given;
}

ComPortDevice DescribeComPort(const fs::path& userDir, const std::vector<SerialPortEntry>& present,
                              int port) {
  ComPortDevice d;
  if (port < 1 || port > kLinkablePorts) return d;
  const fs::path link = userDir.empty() ? fs::path{} : LinkOf(userDir, port);
  if (!link.empty() && LinkThere(link)) {
    const LinkTarget t = TargetOf(link);
    if (const SerialPortEntry* e = EntryOf(t, present)) {
      d.device = e->device;
      d.stablePath = e->stablePath;
      d.product = e->product;
    } else {
      d.device = t.real;  // a device the list does not know (a pseudo-terminal), or nothing
    }
    return d;
  }
  if (HasBuiltIn(present, port)) {
    d.device = BuiltInDevice(port);
    for (const SerialPortEntry& e : present) {
      if (e.kind == SerialPortKind::BuiltIn && e.device == d.device) d.product = e.product;
    }
  }
  return d;
}

std::string ComPortDeviceText(const ComPortDevice& device) {
  if (!device.Present()) return std::string(Msg(msgPortNoDevice));
  if (device.product.empty()) return device.device;
  return MsgFormat(msgPortDevice, {device.product, device.device});
}

std::vector<ComPortDevice> ComPorts::Survey(const fs::path& userDir) {
  const std::vector<SerialPortEntry> present =
      list_ ? list_->Present() : std::vector<SerialPortEntry>{};
  if (list_) NumberNewAdapters(userDir, present);
  std::vector<ComPortDevice> devices;
  for (int n = 1; n <= kNumberedComPorts; ++n)
    devices.push_back(DescribeComPort(userDir, present, n));
  return devices;
}

}  // namespace orv
