// Memory figures from fixed /proc/meminfo texts and the integer SSE decision
// from fixed CPUID registers.
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint64_t kKilobyte = 1024;

constexpr const char* kMeminfo =
    "MemTotal:        8000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    6000000 kB\n"
    "Buffers:           50000 kB\n"
    "Cached:          3000000 kB\n"
    "SwapCached:         1234 kB\n"
    "Active:          2000000 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        2000000 kB\n"
    "HugePages_Total:       0\n";

// Besides lacking MemAvailable, this text has no swap and no newline after its last line, so the
// parser must accept an unterminated line.
constexpr const char* kMeminfoWithoutAvailable =
    "MemTotal:        8000000 kB\n"
    "MemFree:         1000000 kB\n"
    "Buffers:           50000 kB\n"
    "Cached:          3000000 kB\n"
    "SwapCached:         1234 kB\n"
    "SwapTotal:             0 kB\n"
    "SwapFree:              0 kB";

// The load is the used share of physical memory in whole percent: 2,000,000 of 8,000,000 kB gives
// 25. Without MemAvailable, the available figure is MemFree + Buffers + Cached = 4,050,000 kB,
// leaving SwapCached out; the used 3,950,000 kB is 49.375 percent, cut to 49. An empty text gives
// zeros throughout, including the load, whose total would otherwise be a zero divisor.
TEST(MeminfoTest, ReadsPhysicalAndPageFileFigures) {
  struct Case {
    const char* name;
    const char* meminfo;
    std::uint64_t totalPhys;
    std::uint64_t availPhys;
    DWORD load;
    std::uint64_t totalPageFile;
    std::uint64_t availPageFile;
  };
  const Case cases[] = {
      {"full", kMeminfo, 8'000'000 * kKilobyte, 6'000'000 * kKilobyte, 25, 2'097'148 * kKilobyte,
       2'000'000 * kKilobyte},
      {"no MemAvailable", kMeminfoWithoutAvailable, 8'000'000 * kKilobyte, 4'050'000 * kKilobyte,
       49, 0, 0},
      {"empty", "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const MEMORYSTATUS status = platform::MemoryStatusFromMeminfo(c.meminfo);
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS)) << c.name;
    EXPECT_EQ(status.dwTotalPhys, c.totalPhys) << c.name;
    EXPECT_EQ(status.dwAvailPhys, c.availPhys) << c.name;
    EXPECT_EQ(status.dwMemoryLoad, c.load) << c.name;
    EXPECT_EQ(status.dwTotalPageFile, c.totalPageFile) << c.name;
    EXPECT_EQ(status.dwAvailPageFile, c.availPageFile) << c.name;
  }
}

// The real figures differ between machines and moments, so only their relations and ranges are
// checked.
TEST(MeminfoTest, ThisMachineReportsConsistentFigures) {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_GT(status.dwTotalPhys, 0u);
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GT(status.dwAvailVirtual, 0u);
  EXPECT_LT(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST(IntegerSseTest, DecidesFromTheCpuidRegisters) {
  constexpr std::uint32_t kSse = 1u << 25;
  constexpr std::uint32_t kExtendedMmx = 1u << 22;
  struct Case {
    const char* name;
    platform::CpuidFeatures features;
    bool expected;
  };
  // The extended MMX bit counts only when the second value, the highest extended leaf, reaches
  // 0x80000001; at 0x80000000 the same bit is ignored. The last case sets every bit except the two
  // that matter, so a test of any wrong bit would turn it true.
  const Case cases[] = {
      {"SSE", {kSse, 0, 0}, true},
      {"extended MMX", {0, 0x80000001, kExtendedMmx}, true},
      {"extended leaf missing", {0, 0x80000000, kExtendedMmx}, false},
      {"neither", {~kSse, 0x80000008, ~kExtendedMmx}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::HasIntegerSse(c.features), c.expected) << c.name;
  }
}

#if defined(__x86_64__)
// SSE belongs to the x86-64 baseline, so the answer is known without looking at the processor.
TEST(IntegerSseTest, EveryX8664ProcessorHasIt) { EXPECT_TRUE(CpuHasIntegerSSE()); }
#endif

}  // namespace
