// Feeds arbitrary bytes to the generator's check mode as one picture of the
// data folder: the first byte chooses which, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "check_targets.h"
#include "content/checker.h"
#include "tests/support/fuzz_scratch_folder.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  const std::filesystem::path folder = fuzz_support::Scratch().Path();
  std::error_code error;
  std::filesystem::remove_all(folder / "source", error);
  const char* target = content_fuzz::kCheckTargets[data[0] % std::size(content_fuzz::kCheckTargets)];
  const std::filesystem::path path = folder / target;
  std::filesystem::create_directories(path.parent_path(), error);
  if (!fuzz_support::WriteInput(path, data + 1, size - 1)) return 0;
  volatile std::size_t lines = content::checkDataFolder(folder.string()).size();
  (void)lines;
  return 0;
}
