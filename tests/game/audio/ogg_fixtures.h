// Ogg Vorbis files for the tests, encoded on the spot, and a scratch folder
// that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

struct OggTone {
  int channels = 1;
  int rate = 22050;
  int frames = 22050;
  double frequency = 440.0;
};

// False when the encoder or the file failed.
bool WriteOggTone(const std::string& path, const OggTone& tone);

// Every 16-bit sample of the file as vorbisfile decodes it, as bytes.
std::vector<std::uint8_t> DecodeOgg(const std::string& path);

// A fresh, empty folder under the test temporary directory; removed with
// everything in it at destruction.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace audio_test
