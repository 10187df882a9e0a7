// report-pack: zips the readable sources of the report template into the package the program
// ships. Used by the build; the entries keep the order given and a fixed time stamp, so the
// same sources always give the same bytes.
//
//   report-pack OUTPUT SOURCE_FOLDER ENTRY...

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/atomicfile.h"
#include "ecu/reportzip.h"

namespace {

// 2026-01-01 00:00:00 UTC.
constexpr std::time_t kStamp = 1767225600;
constexpr std::size_t kMaxSourceBytes = std::size_t{8} << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: report-pack OUTPUT SOURCE_FOLDER ENTRY...\n");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path folder = argv[2];
  std::vector<orv::ZipEntry> entries;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    const auto bytes = orv::ReadFileHead(folder / name, kMaxSourceBytes + 1);
    if (!bytes || bytes->size() > kMaxSourceBytes) {
      std::fprintf(stderr, "report-pack: cannot read %s\n", (folder / name).c_str());
      return 1;
    }
    entries.push_back({name, std::string(bytes->begin(), bytes->end())});
  }
  const auto archive = orv::WriteZip(entries, kStamp);
  if (!archive || !orv::WriteFileAtomic(output, *archive)) {
    std::fprintf(stderr, "report-pack: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
