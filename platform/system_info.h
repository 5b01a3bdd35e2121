// Questions the game asks about the machine: how much memory is free and
// whether the processor has the integer SSE instructions it requires.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win_types.h"

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent of physical memory in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};

// Physical memory from /proc/meminfo, the page file from its swap figures, and
// virtual memory as the user address space less what this process maps.
void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace platform {

// The physical and page-file figures, load and length of a MEMORYSTATUS taken
// from the text of /proc/meminfo; the virtual figures are left 0. Kernels
// without a "MemAvailable" line count free, buffer and cache memory instead.
MEMORYSTATUS MemoryStatusFromMeminfo(std::string_view meminfo);

// The CPUID registers that decide whether integer SSE is present.
struct CpuidFeatures {
  std::uint32_t leaf1Edx;
  std::uint32_t highestExtendedLeaf;
  std::uint32_t extendedLeaf1Edx;  // meaningful only when that leaf exists
};

// SSE itself, or else the extended MMX instructions of AMD processors that
// include the integer part of SSE.
bool HasIntegerSse(const CpuidFeatures& features);

}  // namespace platform

// Whether this processor can run the integer SSE instructions.
bool CpuHasIntegerSSE();
