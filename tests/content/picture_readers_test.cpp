// The generator's picture readers and its check mode on pictures whose
// headers claim more than the file holds or less than the rules need.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "content/checker.h"
#include "content/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

using content::RawImage;

RawImage filled(int width, int height, int channels, std::uint8_t value) {
    return RawImage{width, height, channels,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * channels, value)};
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The header chunk follows the 8-byte signature: length, type, then width
// and height, and its CRC over type and data after those 13 bytes.
std::vector<std::uint8_t> withPngSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    putBigEndian(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// Width and height are stored less one at bytes 8 and 10, the line size at 66.
std::vector<std::uint8_t> withPcxSize(std::vector<std::uint8_t> pcx, int width, int height, std::size_t keep) {
    const auto put = [&](std::size_t at, int value) {
        pcx[at] = static_cast<std::uint8_t>(value);
        pcx[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put(8, width - 1);
    put(10, height - 1);
    put(66, width);
    pcx.resize(keep);
    return pcx;
}

class PictureReaderTest : public test_support::TempFolderTest {
protected:
    std::vector<std::uint8_t> pngBytes(const RawImage& image) {
        content::writePng("picture.png", image);
        return *content::readFile("picture.png");
    }

    std::optional<RawImage> readPngBytes(const std::vector<std::uint8_t>& bytes) {
        content::writeFile("claim.png", bytes);
        return content::readPng("claim.png");
    }
};

TEST_F(PictureReaderTest, PngSizesTheFileCannotHoldAreRefused) {
    const std::vector<std::uint8_t> small = pngBytes(filled(2, 2, 3, 9));
    const struct {
        const char* name;
        std::uint32_t width, height;
        bool reads;
    } cases[] = {
        {"the size written", 2, 2, true},
        {"65535 x 65535", 65535, 65535, false},
        {"one row of a million", 1000000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = readPngBytes(withPngSize(small, c.width, c.height));
        ASSERT_EQ(image.has_value(), c.reads);
        if (c.reads) {
            EXPECT_EQ(image->argb(1, 1), 0xFF090909u);
        }
    }
}

TEST_F(PictureReaderTest, PcxSizesTheFileCannotHoldAreRefused) {
    const std::vector<std::uint8_t> pcx = content::encodePcx(filled(4, 2, 3, 7));
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool reads;
    } cases[] = {
        {"as written", pcx, true},
        {"header alone claiming 65535 x 65535", withPcxSize(pcx, 65535, 65535, 128), false},
        {"whole file claiming 65535 lines", withPcxSize(pcx, 4, 65535, pcx.size()), false},
        {"whole file claiming 65534 columns", withPcxSize(pcx, 65534, 2, pcx.size()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = content::decodePcx(c.bytes);
        ASSERT_EQ(image.has_value(), c.reads);
        if (c.reads) {
            EXPECT_EQ(image->argb(3, 1), 0xFF070707u);
        }
    }
}

// Each picture is smaller than its rule in a way that used to send the
// checks past its last row; each gets its own message.
TEST_F(PictureReaderTest, CheckReportsPicturesSmallerThanTheirRules) {
    std::filesystem::create_directory("source");
    content::writePng("source/arrows.png", filled(240, 8, 4, 0));
    content::writePng("source/jupiter.png", filled(1184, 8, 4, 0));
    content::writePng("source/titlescreen.png", filled(10, 10, 4, 0));
    std::vector<std::string> lines;
    for (const std::string& line : content::checkDataFolder(".")) {
        if (line.starts_with("source/arrows.png") || line.starts_with("source/jupiter.png") ||
            line.starts_with("source/titlescreen.png"))
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"source/arrows.png: smaller than 240x32",
                                               "source/jupiter.png: smaller than 1184x512",
                                               "source/titlescreen.png: must be 24-bit RGB",
                                               "source/titlescreen.png: smaller than 640x480"}));
}

}  // namespace
