// PNG through libpng (no time stamp, fixed settings, so the bytes never
// change between runs) and a small PCX codec of our own.
#include "content/image_files.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace content {

// Pixels lie row by row with their channels side by side and no padding. One channel is spread
// over red, green and blue by the multiplication (0x80 becomes 0x808080), and pictures without
// alpha read as opaque. x and y are not checked.
std::uint32_t RawImage::argb(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    if (channels == 1) return 0xFF000000u | (std::uint32_t(p[0]) * 0x010101u);
    const std::uint32_t alpha = channels == 4 ? p[3] : 0xFF;
    return (alpha << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

namespace {

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// unique_ptr skips its deleter for a null pointer, so a failed fopen needs no special case here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Deflate turns one byte into at most 1032, so a file that size can never
// hold more pixel bytes than this: a larger header is refused before it
// sizes anything.
constexpr std::uint64_t kMostInflatedPerByte = 1032;

// Measures by seeking to the end and back, so libpng can read on from where it stood. A failure
// gives 0, which makes readPng refuse the picture.
std::uint64_t fileSize(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

}  // namespace

// Expects 3 or 4 channels, since three colour bytes are written per visible pixel. With 4, a pixel
// whose alpha rounds to 0 is stored as four zeros, so invisible colours do not reach the file.
RawImage quantise(const Canvas& canvas, int channels) {
    RawImage image{canvas.width(), canvas.height(), channels, {}};
    image.pixels.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height() * channels);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgba& c = canvas.at(x, y);
            if (channels == 4 && toByte(c.a) == 0) {
                image.pixels.insert(image.pixels.end(), {0, 0, 0, 0});
                continue;
            }
            // RGB pictures are flattened onto black, which is what a keyed
            // picture shows through.
            const float k = channels == 4 ? 1.0f : c.a;
            image.pixels.push_back(toByte(c.r * k));
            image.pixels.push_back(toByte(c.g * k));
            image.pixels.push_back(toByte(c.b * k));
            if (channels == 4) image.pixels.push_back(toByte(c.a));
        }
    return image;
}

Canvas toCanvas(const RawImage& image) {
    Canvas canvas(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Going through argb lets pictures of 1, 3 and 4 channels share this path.
            const std::uint32_t v = image.argb(x, y);
            canvas.set(x, y, hex(v & 0xFFFFFF, (v >> 24) / 255.0f));
        }
    return canvas;
}

void writePng(const std::string& path, const RawImage& image) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng could not start for " + path);
    }
    // libpng reports errors by jumping back here. The file handle was made before this point, so
    // the throw closes it, and nothing with a destructor may be created between here and the end
    // of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed writing " + path);
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.pixels[y * stride]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

// A missing file, a damaged one and an unsupported kind of PNG all give nullopt; the libpng
// structures are freed on each way out.
std::optional<RawImage> readPng(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // Must be declared before setjmp: a jump out of the scope of a vector would skip its
    // destructor.
    RawImage image;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    // The rows are read straight into the pixels in a single pass without conversion. Interlacing
    // would need several passes, and 16-bit samples would overrun a row's share of the buffer.
    const bool accepted = png_get_bit_depth(png, info) == 8 &&
                          png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                          (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA);
    if (!accepted) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    // Counts what the compressed data must unpack to, including one filter byte per row: 640 x 480
    // in RGB needs 1921 * 480 = 922080 bytes, so a file under 894 bytes is refused. This has to
    // stay ahead of the resize.
    const std::uint64_t filtered =
        (std::uint64_t(image.width) * std::uint64_t(image.channels) + 1) * std::uint64_t(image.height);
    if (filtered > fileSize(file.get()) * kMostInflatedPerByte) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * image.channels);
    const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
    for (int y = 0; y < image.height; ++y) png_read_row(png, &image.pixels[y * stride], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

namespace {

constexpr int kPcxHeaderSize = 128;
// A run code keeps its count in the low six bits, hence 63.
constexpr int kMaxRun = 63;

// Low byte first, the order getWord expects: 639 is stored as 7F 02.
void putWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int getWord(const std::vector<std::uint8_t>& in, std::size_t at) { return in[at] | (in[at + 1] << 8); }

// One plane line; runs never cross it, and a single byte of 192 or more is
// written as a run of one so it cannot be taken for a run code.
void encodeLine(const std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& out) {
    // Longer runs are split at 63: a hundred bytes of 05 become FF 05 E5 05, that is 63 and 37.
    for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < kMaxRun) ++run;
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

}  // namespace

std::vector<std::uint8_t> encodePcx(const RawImage& image) {
    // The line length in the header equals the width and has to be even in PCX. The header stores
    // the last column and row, and decodePcx refuses a picture where these are not above the
    // first.
    if (image.width % 2 != 0 || image.width < 2 || image.height < 2)
        throw std::runtime_error("PCX pictures need an even width and at least 2x2 pixels");
    const int planes = image.channels;
    if (planes != 1 && planes != 3 && planes != 4) throw std::runtime_error("PCX pictures have 1, 3 or 4 planes");
    std::vector<std::uint8_t> out(kPcxHeaderSize, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    putWord(out, 8, image.width - 1);
    putWord(out, 10, image.height - 1);
    putWord(out, 12, 72);
    putWord(out, 14, 72);
    out[65] = static_cast<std::uint8_t>(planes);
    putWord(out, 66, image.width);
    putWord(out, 68, 1);
    std::vector<std::uint8_t> line(image.width);
    // PCX stores a row plane by plane, first its reds, then its greens and so on, so the
    // interleaved channels are pulled apart here.
    for (int y = 0; y < image.height; ++y)
        for (int p = 0; p < planes; ++p) {
            for (int x = 0; x < image.width; ++x)
                line[x] = image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels + p];
            encodeLine(line, out);
        }
    // One-plane pictures end with a marker and 256 colours of three bytes. Entry i is the grey i,
    // i, i, so a pixel's index is also its brightness.
    if (planes == 1) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) out.insert(out.end(), 3, static_cast<std::uint8_t>(i));
    }
    return out;
}

std::optional<RawImage> decodePcx(const std::vector<std::uint8_t>& bytes) {
    // Has to come first, because the header fields are read below without further checks.
    if (bytes.size() < kPcxHeaderSize) return std::nullopt;
    const int planes = bytes[65];
    const bool valid = bytes[0] == 10 && (bytes[1] == 0 || bytes[1] == 2 || bytes[1] == 5) && bytes[2] == 1 &&
                       bytes[3] == 8 && (planes == 1 || planes == 3 || planes == 4) &&
                       getWord(bytes, 68) == 1 && getWord(bytes, 8) > getWord(bytes, 4) &&
                       getWord(bytes, 10) > getWord(bytes, 6);
    if (!valid) return std::nullopt;
    RawImage image;
    image.width = getWord(bytes, 8) - getWord(bytes, 4) + 1;
    image.height = getWord(bytes, 10) - getWord(bytes, 6) + 1;
    // Lines with padding bytes are refused, so the loops below can treat each line as exactly
    // width values.
    if (getWord(bytes, 66) != image.width) return std::nullopt;
    // Every line of every plane takes at least one byte, and no byte stands
    // for more than half a run of 63.
    const std::uint64_t encoded = bytes.size() - kPcxHeaderSize;
    const std::uint64_t lines = std::uint64_t(image.height) * std::uint64_t(planes);
    // Checked before any memory is sized: 640 x 480 in three planes is 921600 values, and at 32
    // per byte needs at least 28800 encoded bytes.
    if (lines > encoded || lines * std::uint64_t(image.width) > encoded * ((kMaxRun + 1) / 2)) return std::nullopt;
    image.channels = planes == 1 ? 3 : planes;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * image.channels, 0);
    std::size_t at = kPcxHeaderSize;
    for (int y = 0; y < image.height; ++y)
        for (int p = 0; p < planes; ++p)
            for (int x = 0; x < image.width;) {
                if (at >= bytes.size()) return std::nullopt;
                int count = 1;
                std::uint8_t value = bytes[at++];
                // The top two bits mark a run and the low six hold its count. A count of 0 draws
                // nothing but still uses up two bytes, so the loop cannot stall.
                if (value >= 0xC0) {
                    count = value & 0x3F;
                    if (at >= bytes.size()) return std::nullopt;
                    value = bytes[at++];
                }
                if (x + count > image.width) return std::nullopt;  // runs must stay within a line
                for (; count > 0; --count, ++x) {
                    std::uint8_t* pixel =
                        &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
                    if (planes == 1)
                        pixel[0] = pixel[1] = pixel[2] = value;
                    else
                        pixel[p] = value;
                }
            }
    if (planes == 1) {
        // The palette is taken from the end of the file and must lie behind the data just read, so
        // extra bytes between the two are tolerated.
        if (bytes.size() < at + 769 || bytes[bytes.size() - 769] != 0x0C) return std::nullopt;
        const std::uint8_t* palette = &bytes[bytes.size() - 768];
        for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
            // The index is copied first, because the loop overwrites the byte it came from.
            const std::uint8_t index = image.pixels[i];
            for (int c = 0; c < 3; ++c) image.pixels[i + c] = palette[index * 3 + c];
        }
    }
    return image;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since writing to such a stream leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// An empty file gives an empty vector, not nullopt; decodePcx then refuses it as too short.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The picture is encoded before the file is opened, so one that encodePcx rejects leaves an
// existing file untouched.
void writePcx(const std::string& path, const RawImage& image) { writeFile(path, encodePcx(image)); }

std::optional<RawImage> readPcx(const std::string& path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return decodePcx(*bytes);
}

}  // namespace content
