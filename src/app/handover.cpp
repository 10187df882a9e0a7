#include "app/handover.h"

// The toolkit-free part of handing a file to a running program: the socket and lock paths, the
// lock that picks the first start, and the message a later start sends.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/catalogue.h"
#include "link/sharedblock.h"

namespace orv {

namespace {

constexpr std::string_view kMagic = "ORVH";

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return v;
}

bool GoodPath(std::string_view path) {
  return !path.empty() && path.size() <= kMaxHandoverPath && path.front() == '/' &&
         path.find('\0') == std::string_view::npos && IsUtf8(path);
}

}  // namespace

std::optional<std::filesystem::path> HandoverSocketPath(const char* runtimeDir, bool make) {
  const std::string name = "vna-orv." + std::to_string(::geteuid());
  if (runtimeDir != nullptr && runtimeDir[0] == '/')
    return std::filesystem::path(runtimeDir) / name;
  const auto dir = UserPrivateDir("/tmp", make);
  if (!dir) return std::nullopt;
  return *dir / name;
}

std::filesystem::path HandoverLockPath(const std::filesystem::path& socket) {
  std::filesystem::path lock = socket;
  lock += ".lock";
  return lock;
}

bool InstanceLock::TryTake(const std::filesystem::path& lockFile) {
  if (fd_.Valid()) return true;
  // Not inherited by the programs this one starts: a viewer left open must not hold it.
  UniqueFd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  fd_ = std::move(fd);
  return true;
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i - 1 < more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

std::optional<std::string> EncodeHandover(const std::vector<std::string>& files) {
  if (files.size() > kMaxHandoverFiles) return std::nullopt;
  std::string out(kMagic);
  PutU32(out, static_cast<std::uint32_t>(files.size()));
  for (const std::string& f : files) {
    if (!GoodPath(f)) return std::nullopt;
    PutU32(out, static_cast<std::uint32_t>(f.size()));
    out += f;
  }
  return out;
}

HandoverRead DecodeHandover(std::span<const std::uint8_t> bytes) {
  using Status = HandoverRead::Status;
  HandoverRead read;
  if (bytes.size() > kMaxHandoverBytes) return {Status::Bad, {}};
  // The magic is checked on the bytes there are, so that a stranger is dropped at once.
  const std::size_t head = std::min(bytes.size(), kMagic.size());
  for (std::size_t i = 0; i < head; ++i)
    if (bytes[i] != static_cast<std::uint8_t>(kMagic[i])) return {Status::Bad, {}};
  if (bytes.size() < 8) return read;
  const std::uint32_t count = GetU32(bytes, 4);
  if (count > kMaxHandoverFiles) return {Status::Bad, {}};
  std::size_t at = 8;
  for (std::uint32_t n = 0; n < count; ++n) {
    if (bytes.size() - at < 4) return {Status::Partial, {}};
    const std::uint32_t length = GetU32(bytes, at);
    if (length == 0 || length > kMaxHandoverPath) return {Status::Bad, {}};
    at += 4;
    if (bytes.size() - at < length) return {Status::Partial, {}};
    const std::string path(reinterpret_cast<const char*>(bytes.data() + at), length);
    if (!GoodPath(path)) return {Status::Bad, {}};
    read.files.push_back(path);
    at += length;
  }
  if (at != bytes.size()) return {Status::Bad, {}};
  read.status = Status::Complete;
  return read;
}

std::string ShowableText(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const bool whole = length <= text.size() - i && IsUtf8(text.substr(i, length));
    const std::size_t taken = whole ? length : 1;
    if (out.size() + taken > most) return out + "...";
    if (whole)
      out.append(text.substr(i, length));
    else
      out.push_back('?');
    i += taken;
  }
  return out;
}

std::optional<int> LaterStartEnd(StartRole role, std::string_view file, MessageBoxes& boxes) {
  // A path as long as the handover allows would make a box taller than the screen.
  constexpr std::size_t kMostShown = 200;
  // This start has no window of its own: the box stays in front, or a window the running program
  // keeps on top could hide it.
  switch (role) {
    case StartRole::HandedOver:
      return 0;
    case StartRole::NoAnswer:
      boxes.Show(Msg(msgHandoverNoAnswer), Msg(msgAppTitle), MsgStyle::ErrorSystemModal);
      return 1;
    case StartRole::Unsendable:
      boxes.Show(MsgFormat(msgHandoverBadName, {ShowableText(file, kMostShown)}), Msg(msgAppTitle),
                 MsgStyle::ErrorSystemModal);
      return 2;
    case StartRole::First:
    case StartRole::Alone:
      break;
  }
  return std::nullopt;
}

}  // namespace orv
