#include "analysis/samplereader.h"

// Reading a recording's samples for the chart: the file opened and reopened, and one sample read
// per pixel column.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/fd.h"
#include "base/lebytes.h"
#include "measure/recordedheader.h"

namespace orv {

// ---- SampleFile ----

bool SampleFile::Open(const std::filesystem::path& path) {
  fd_.Reset();
  size_ = 0;
  // Non-blocking so that a pipe in the file's place cannot hang the program; only regular
  // files are accepted.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) return false;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
  fd_ = std::move(fd);
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::optional<std::vector<std::uint8_t>> SampleFile::ReadHead(std::size_t maxBytes) {
  if (!fd_.Valid()) return std::nullopt;
  std::vector<std::uint8_t> head(maxBytes);
  const std::optional<std::size_t> got = ReadFullAt(fd_.Get(), 0, head);
  if (!got) return std::nullopt;
  head.resize(*got);
  return head;
}

bool SampleFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // False on an error, or when the file ends early (it shrank).
  return fd_.Valid() && orv::ReadAt(fd_.Get(), offset, out);
}

std::optional<DataLogHeaderResult> ReopenRecording(SampleFile& file,
                                                   const std::filesystem::path& path,
                                                   ReopenSamples samples) {
  if (!file.Open(path)) return std::nullopt;
  const auto head = file.ReadHead(kMaxDataLogHeaderBytes);
  if (!head) return std::nullopt;
  if (samples == ReopenSamples::CheckedByCaller)
    return ReadDataLogHeader(*head, std::numeric_limits<std::uint64_t>::max());
  return WithWholeSamples(ReadDataLogHeader(*head, file.Size()));
}

// ---- Columns ----

namespace {

// x has just been reached from `previous` by one addition of `step`. While the sums stay within
// x's power-of-two range [low, top), every following addition adds the same rounded increment
// d, provided `previous` was in that range too (then a tie has already been rounded to an even
// significand, and stays even). Skips as many of these additions as stay below `bound` and
// below top, and never goes beyond sample `lastK`.
void SkipEqualSteps(double previous, double& x, std::int64_t& k, double step, double bound,
                    std::int64_t lastK) {
  const double next = x + step;
  const double d = next - x;
  if (d == 0.0) {
    // The sum no longer grows: every remaining sample lands on this x.
    k = lastK;
    return;
  }
  int exponent = 0;
  std::frexp(x, &exponent);
  const double top = std::ldexp(1.0, exponent);
  const double low = std::ldexp(0.5, exponent);
  if (previous < low || !(next < top)) return;
  const double limit = std::min(bound, top);
  const double room = std::floor((limit - x) / d);
  if (!(room >= 1.0)) return;
  std::int64_t j =
      room > 9.0e15 ? static_cast<std::int64_t>(9.0e15) : static_cast<std::int64_t>(room);
  j = std::min(j, lastK - k);
  // The division may round up by one: step back until the landing point is inside.
  while (j > 0 && !(x + static_cast<double>(j) * d < limit))
    --j;
  if (j <= 0) return;
  x += static_cast<double>(j) * d;
  k += j;
}

}  // namespace

std::vector<std::int64_t> LastSampleOfColumns(std::int64_t count, double step, int columns) {
  std::vector<std::int64_t> last(columns > 0 ? static_cast<std::size_t>(columns) : 0, -1);
  if (count <= 0 || columns <= 0 || !(step >= 0.0)) return last;
  const std::int64_t lastK = count - 1;
  std::int64_t k = 0;
  double x = 0.0;
  while (x < static_cast<double>(columns)) {
    const int column = static_cast<int>(x);
    const double bound = column + 1.0;
    while (k < lastK) {
      const double next = x + step;
      if (!(next < bound)) break;
      const double previous = x;
      x = next;
      ++k;
      SkipEqualSteps(previous, x, k, step, bound, lastK);
    }
    last[static_cast<std::size_t>(column)] = k;
    if (k >= lastK) break;
    x = x + step;
    ++k;
  }
  return last;
}

// ---- Reading ----

namespace {

// Samples closer than this are read in one piece with what lies between them; a piece is at
// most kMaxPieceBytes long.
constexpr std::uint64_t kJoinGapBytes = 8192;
constexpr std::uint64_t kMaxPieceBytes = 1u << 20;

}  // namespace

bool ReadColumnSamples(SampleFile& file, const SampleLayout& layout,
                       std::span<const TDataClass> channels, int units,
                       std::span<const std::int64_t> lastOfColumn, float noValue,
                       std::vector<float>& out) {
  const int n = layout.channelCount;
  if (n < 1 || n > kRecordedChannels || channels.size() < static_cast<std::size_t>(n)) return false;
  const std::size_t columns = lastOfColumn.size();
  out.assign(static_cast<std::size_t>(n) * columns, noValue);
  const std::uint64_t recordBytes = static_cast<std::uint64_t>(n) * 2;

  // The file record of column j's sample, or -1; false when it lies outside the file.
  auto recordOf = [&](std::size_t j, std::int64_t& record) {
    record = -1;
    if (lastOfColumn[j] < 0) return true;
    record = layout.firstSample + lastOfColumn[j];
    return record >= 0 && record < layout.availableSamples;
  };

  std::vector<std::uint8_t> piece;
  std::size_t j = 0;
  while (j < columns) {
    std::int64_t first = -1;
    if (!recordOf(j, first)) return false;
    if (first < 0) {
      ++j;
      continue;
    }
    // Gather the following columns whose samples lie close behind.
    std::size_t end = j + 1;
    std::int64_t lastRecord = first;
    while (end < columns) {
      std::int64_t record = -1;
      if (!recordOf(end, record)) return false;
      if (record >= 0) {
        if (record < lastRecord) return false;  // columns run forward in time
        const std::uint64_t gap = static_cast<std::uint64_t>(record - lastRecord) * recordBytes;
        const std::uint64_t span = static_cast<std::uint64_t>(record - first + 1) * recordBytes;
        if (gap > kJoinGapBytes || span > kMaxPieceBytes) break;
        lastRecord = record;
      }
      ++end;
    }
    const std::uint64_t start =
        layout.firstSampleOffset + static_cast<std::uint64_t>(first) * recordBytes;
    piece.resize(
        static_cast<std::size_t>(static_cast<std::uint64_t>(lastRecord - first + 1) * recordBytes));
    if (!file.ReadAt(start, piece)) return false;
    for (std::size_t col = j; col < end; ++col) {
      if (lastOfColumn[col] < 0) continue;
      const std::size_t at = static_cast<std::size_t>(
          static_cast<std::uint64_t>(layout.firstSample + lastOfColumn[col] - first) * recordBytes);
      for (int c = 0; c < n; ++c) {
        const std::size_t p = at + 2 * static_cast<std::size_t>(c);
        const std::uint16_t word = LoadLe16(piece.data() + p);
        out[static_cast<std::size_t>(c) * columns + col] =
            static_cast<float>(ConvertValue(channels[static_cast<std::size_t>(c)], word, units));
      }
    }
    j = end;
  }
  return true;
}

}  // namespace orv
