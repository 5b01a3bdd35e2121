// Ogg Vorbis encoding through libvorbisenc, and the sound-job writer.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "content/image_files.h"
#include "content/sounds.h"

namespace content {

namespace {

// Both parts are copied straight away because the page only points into the stream's own buffers,
// which later calls on that stream may reuse.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A 32-bit FNV-1a hash of the path, so a sound keeps the same stream serial from one run to the
// next. The mask drops the top bit, which keeps the result from going negative.
int serialFor(const std::string& path) {
    unsigned hash = 2166136261u;
    for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<int>(hash & 0x7FFFFFFF);
}

}  // namespace

std::vector<unsigned char> encodeOggVorbis(const Audio& audio, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, audio.channels, audio.rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<unsigned char> out;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing forces the three header packets out even if they fill no page, so the first audio
    // packet starts on a fresh page, as the Vorbis mapping for Ogg demands.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Samples are interleaved and the division drops an incomplete last frame: 9 stereo samples
    // make 4 frames.
    const long frames = static_cast<long>(audio.samples.size() / audio.channels);
    constexpr long kChunk = 4096;
    // Moves whatever is ready from analysis to finished pages. It runs after each write, since a
    // write may complete no block or several. Packets come out of the bitrate manager, hence the
    // null packet for vorbis_analysis, and pageout holds back a page until it is full enough.
    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
            }
        }
    };
    for (long at = 0; at < frames; at += kChunk) {
        const long count = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        // libvorbis wants one array per channel. Frame 5 of a stereo sound takes its second
        // channel from sample 5 * 2 + 1 = 11.
        for (long i = 0; i < count; ++i)
            for (int c = 0; c < audio.channels; ++c) buffer[c][i] = audio.samples[(at + i) * audio.channels + c];
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // Writing zero frames lets the encoder release its last blocks and mark the last packet, so
    // one more drain has to follow, then a flush for the page still partly filled.
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Teardown runs against the order of setup: the block belongs to the dsp state, which refers
    // to info, so info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void writeSound(const SoundJob& job, const std::string& dataFolder) {
    const std::filesystem::path path = std::filesystem::path(dataFolder) / job.path;
    std::filesystem::create_directories(path.parent_path());
    const Audio audio = job.synthesize();
    const float quality = audio.channels == 2 ? 0.4f : 0.3f;
    const std::vector<unsigned char> bytes = encodeOggVorbis(audio, quality, serialFor(job.path));
    writeFile(path.string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace content
