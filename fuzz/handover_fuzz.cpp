// The running program reads whatever a process of the same user writes to its local socket,
// a piece at a time, and decodes all it has after each piece. Whatever comes: a message read
// whole holds only files a later start could have sent and encodes back to the very bytes; every
// shorter start of it reads as unfinished, never as a stranger (or a slow sender would be dropped);
// and bytes read as a stranger stay one whatever follows them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/handover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Status = orv::HandoverRead::Status;
  const std::span<const std::uint8_t> bytes(data, size);
  const orv::HandoverRead read = orv::DecodeHandover(bytes);

  if (read.status != Status::Complete && !read.files.empty()) abort();
  if (read.status == Status::Complete) {
    if (read.files.size() > orv::kMaxHandoverFiles) abort();
    for (const std::string& f : read.files)
      if (f.empty() || f.size() > orv::kMaxHandoverPath || f[0] != '/' || !orv::IsUtf8(f)) abort();
    const auto again = orv::EncodeHandover(read.files);
    if (!again || again->size() != size ||
        !std::equal(again->begin(), again->end(), reinterpret_cast<const char*>(data)))
      abort();
    for (std::size_t n = 0; n < size; ++n)
      if (orv::DecodeHandover(bytes.first(n)).status != Status::Partial) abort();
  }
  if (read.status == Status::Bad) {
    std::vector<std::uint8_t> longer(data, data + size);
    longer.push_back(0);
    if (orv::DecodeHandover(longer).status != Status::Bad) abort();
  }
  return 0;
}
