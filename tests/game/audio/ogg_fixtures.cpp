// The libvorbis encoder run over a sine tone, and the scratch folder.
#include "tests/game/audio/ogg_fixtures.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace audio_test {
namespace {

// A fixed serial number keeps the page headers from varying between runs.
constexpr int kSerial = 12345;
// Frames handed to the encoder at a time. The last piece may be shorter: 22050 frames make 21 full
// pieces and one of 546.
constexpr int kBlockFrames = 1024;

// Without flush, libogg gives out a page only once enough data has gathered; with it, a partly
// filled page comes out too. Each page points into the stream's own memory, so it is written
// before the next call.
void WritePages(ogg_stream_state& stream, FILE* file, bool flush) {
  ogg_page page;
  while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
    std::fwrite(page.header, 1, std::size_t(page.header_len), file);
    std::fwrite(page.body, 1, std::size_t(page.body_len), file);
  }
}

// Must run after every vorbis_analysis_wrote, to take out the blocks that have become complete.
// One call may yield none, as the encoder holds samples back until a block is full.
void DrainPackets(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, FILE* file) {
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    // No packet is asked for here because the bitrate manager, fed on the next line, hands the
    // packets out.
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    ogg_packet packet;
    while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
      ogg_stream_packetin(&stream, &packet);
      WritePages(stream, file, false);
    }
  }
}

}  // namespace

bool WriteOggTone(const std::string& path, const OggTone& tone) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  // Sets up variable bitrate at quality 0.1. On failure only the info and the file exist yet, so
  // only they are cleaned up.
  if (vorbis_encode_init_vbr(&info, tone.channels, tone.rate, 0.1f) != 0) {
    vorbis_info_clear(&info);
    std::fclose(file);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kSerial);
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Vorbis requires the audio to begin on a fresh page, so the three header packets are flushed
  // first.
  WritePages(stream, file, true);
  for (int done = 0; done < tone.frames; done += kBlockFrames) {
    const int count = std::min(kBlockFrames, tone.frames - done);
    float** buffer = vorbis_analysis_buffer(&dsp, count);
    for (int i = 0; i < count; ++i) {
      // Time is counted from the start of the tone, not of the piece, so the sine runs on without
      // a jump between pieces.
      const double t = double(done + i) / tone.rate;
      const float value = float(0.5 * std::sin(2 * std::numbers::pi * tone.frequency * t));
      for (int c = 0; c < tone.channels; ++c) buffer[c][i] = value;
    }
    vorbis_analysis_wrote(&dsp, count);
    DrainPackets(dsp, block, stream, file);
  }
  // A count of zero marks the end of the stream. The encoder then finishes the held-back samples
  // and records the exact length, which lets tests expect two bytes a frame and channel.
  vorbis_analysis_wrote(&dsp, 0);
  DrainPackets(dsp, block, stream, file);
  WritePages(stream, file, true);
  // The info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // Closing writes out what stdio still buffers, so a failure at that point also returns false.
  return std::fclose(file) == 0;
}

// Returns an empty vector when the file cannot be opened as Ogg Vorbis.
std::vector<std::uint8_t> DecodeOgg(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  OggVorbis_File decoder;
  if (ov_fopen(path.c_str(), &decoder) != 0) return bytes;
  char piece[4096];
  int bitstream = 0;
  long read = 0;
  // The arguments ask for little-endian, two-byte, signed samples, the layout of WAV data. A call
  // may fill only part of the piece, and both the end (0) and an error (negative) stop the loop.
  while ((read = ov_read(&decoder, piece, sizeof piece, 0, 2, 1, &bitstream)) > 0) {
    bytes.insert(bytes.end(), piece, piece + read);
  }
  ov_clear(&decoder);
  return bytes;
}

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(::testing::TempDir() + "audio_" + name) {
  // Removes what an interrupted earlier run may have left.
  std::filesystem::remove_all(path_);
  // Names of parameterised tests contain a slash, so more than one level may have to be created.
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path_); }

}  // namespace audio_test
