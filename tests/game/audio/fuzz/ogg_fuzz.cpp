// Feeds arbitrary Ogg files to the game loader's stream, page checksums
// fixed up: opened as whole-file or streamed sounds as their length decides,
// then read, sought and cloned as the four leading bytes direct.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/audio/KADMLoaderIStream.h"
#include "game/audio/KADirectMusicLoader.h"
#include "ogg_page_checksums.h"
#include "tests/support/fuzz_scratch_folder.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;
constexpr std::size_t kScriptBytes = 4;

void Touch(const std::vector<std::uint8_t>& bytes, ULONG count) {
  volatile std::uint8_t sum = 0;
  for (ULONG i = 0; i < count; ++i) sum = sum + bytes[i];
}

void ReadSome(IStream& stream, ULONG count) {
  std::vector<std::uint8_t> bytes(count);
  ULONG read = 0;
  stream.Read(bytes.data(), count, &read);
  Touch(bytes, read);
}

void Seek(IStream& stream, std::int64_t offset, DWORD origin) {
  LARGE_INTEGER displacement;
  displacement.QuadPart = offset;
  ULARGE_INTEGER position{};
  stream.Seek(displacement, origin, &position);
}

void ReadFromClone(IStream& stream, ULONG count) {
  IStream* clone = nullptr;
  if (FAILED(stream.Clone(&clone)) || clone == nullptr) return;
  ReadSome(*clone, count);
  clone->Release();
}

// Each script byte is one step: its low two bits choose it, the rest its size.
void RunScript(IStream& stream, const std::uint8_t* script) {
  ReadSome(stream, 44);
  for (std::size_t i = 0; i < kScriptBytes; ++i) {
    const std::uint32_t amount = script[i] >> 2;
    switch (script[i] & 3u) {
      case 0:
        ReadSome(stream, (amount + 1) * 509);
        break;
      case 1:
        Seek(stream, std::int64_t{amount} * 1021 + amount % 4, STREAM_SEEK_SET);
        break;
      case 2:
        Seek(stream, -std::int64_t{amount} * 7, STREAM_SEEK_END);
        break;
      default:
        ReadFromClone(stream, (amount + 1) * 131);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kScriptBytes || size > kLargestInput) return 0;
  std::vector<std::uint8_t> ogg(data + kScriptBytes, data + size);
  ogg_fuzz::FixPageChecksums(ogg);
  const std::filesystem::path path = fuzz_support::Scratch().Path() / "sound.ogg";
  if (!fuzz_support::WriteInput(path, ogg.data(), ogg.size())) return 0;
  auto* loader = new KADirectMusicLoader();
  auto* stream = new KADMLoaderIStream();
  if (SUCCEEDED(stream->Open(path.c_str(), loader))) RunScript(*stream, data);
  stream->Release();
  loader->Release();
  return 0;
}
