// Memory figures from the kernel's /proc files and the processor check
// through CPUID.
#include "platform/system_info.h"

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace platform {
namespace {

constexpr std::uint64_t kBytesPerKilobyte = 1024;

// The user address space of a 64-bit Linux process (47 bits on x86-64).
constexpr std::uint64_t kUserAddressSpaceBytes = std::uint64_t{1} << 47;

// Bit 25 of EDX from CPUID leaf 1; the next constant is bit 22 of EDX from the extended leaf
// below.
constexpr std::uint32_t kSseBit = 1u << 25;
constexpr std::uint32_t kExtendedMmxBit = 1u << 22;
constexpr std::uint32_t kExtendedFeatureLeaf = 0x80000001;

// A file that cannot be opened gives an empty string, which the parsers below treat as having no
// figures.
std::string ReadTextFile(const char* path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Skips blanks and reads digits up to the first other character, so "  16384 kB" gives 16384. Text
// without a leading number, or a number too large for 64 bits, gives nullopt.
std::optional<std::uint64_t> LeadingNumber(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc()) {
    return std::nullopt;
  }
  return value;
}

// The bytes of the "<name>: <value> kB" line of a meminfo text.
std::optional<std::uint64_t> MeminfoBytes(std::string_view meminfo, std::string_view name) {
  std::size_t lineStart = 0;
  while (lineStart < meminfo.size()) {
    // The last line may lack a newline; `find` then answers npos, which `min` cuts to the end of
    // the text.
    const std::size_t lineEnd = std::min(meminfo.find('\n', lineStart), meminfo.size());
    const std::string_view line = meminfo.substr(lineStart, lineEnd - lineStart);
    // The name must start the line and be followed at once by the colon, so "Cached" does not
    // match the "SwapCached:" line. The size test comes first because it makes the index valid.
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':') {
      const std::optional<std::uint64_t> kilobytes = LeadingNumber(line.substr(name.size() + 1));
      return kilobytes ? std::optional(*kilobytes * kBytesPerKilobyte) : std::nullopt;
    }
    lineStart = lineEnd + 1;
  }
  return std::nullopt;
}

// In the fallback, a figure that is missing counts as 0 and does not spoil the sum.
std::uint64_t AvailablePhysicalBytes(std::string_view meminfo) {
  if (const std::optional<std::uint64_t> available = MeminfoBytes(meminfo, "MemAvailable")) {
    return *available;
  }
  return MeminfoBytes(meminfo, "MemFree").value_or(0) +
         MeminfoBytes(meminfo, "Buffers").value_or(0) + MeminfoBytes(meminfo, "Cached").value_or(0);
}

std::uint64_t MappedBytesOfThisProcess() {
  // The first number in statm is the process's total mapped size, counted in pages.
  const std::optional<std::uint64_t> pages = LeadingNumber(ReadTextFile("/proc/self/statm"));
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 on failure; that or an unreadable file reports 0 bytes mapped.
  return pages && pageSize > 0 ? *pages * static_cast<std::uint64_t>(pageSize) : 0;
}

CpuidFeatures ReadCpuidFeatures() {
  CpuidFeatures features{};
#if defined(__x86_64__) || defined(__i386__)
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  // __get_cpuid answers 0 for a leaf the processor lacks, and the field then keeps its initial 0.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    features.leaf1Edx = edx;
  }
  features.highestExtendedLeaf = __get_cpuid_max(0x80000000, nullptr);
  if (__get_cpuid(kExtendedFeatureLeaf, &eax, &ebx, &ecx, &edx)) {
    features.extendedLeaf1Edx = edx;
  }
#endif
  return features;
}

}  // namespace

MEMORYSTATUS MemoryStatusFromMeminfo(std::string_view meminfo) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof(MEMORYSTATUS);
  const std::uint64_t total = MeminfoBytes(meminfo, "MemTotal").value_or(0);
  // Capped at the total so that the unsigned subtraction for the load cannot wrap round.
  const std::uint64_t available = std::min(total, AvailablePhysicalBytes(meminfo));
  status.dwTotalPhys = total;
  status.dwAvailPhys = available;
  // With 1000 bytes in total and 250 available this is 750 * 100 / 1000 = 75. A text without
  // "MemTotal" gives 0 here, not a division by zero.
  status.dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((total - available) * 100 / total);
  status.dwTotalPageFile = MeminfoBytes(meminfo, "SwapTotal").value_or(0);
  status.dwAvailPageFile = MeminfoBytes(meminfo, "SwapFree").value_or(0);
  return status;
}

bool HasIntegerSse(const CpuidFeatures& features) {
  if ((features.leaf1Edx & kSseBit) != 0) {
    return true;
  }
  // The extended bit counts only if the processor reports that leaf.
  return features.highestExtendedLeaf >= kExtendedFeatureLeaf &&
         (features.extendedLeaf1Edx & kExtendedMmxBit) != 0;
}

}  // namespace platform

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) {
    return;
  }
  *status = platform::MemoryStatusFromMeminfo(platform::ReadTextFile("/proc/meminfo"));
  status->dwTotalVirtual = platform::kUserAddressSpaceBytes;
  // The inner `min` keeps the difference at 0 or above if more is mapped than the constant allows
  // for.
  status->dwAvailVirtual =
      platform::kUserAddressSpaceBytes -
      std::min(platform::kUserAddressSpaceBytes, platform::MappedBytesOfThisProcess());
}

// Processors without CPUID (anything but x86) lack these instructions.
bool CpuHasIntegerSSE() { return platform::HasIntegerSse(platform::ReadCpuidFeatures()); }
