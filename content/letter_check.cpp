// The letter boxes restate where the game cuts the title letters and the
// banner letters; the outline and drop shadow may fill a margin of four
// pixels round the letter, so only the area inside it is measured.
#include "content/letter_check.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "content/image_files.h"

namespace content {

namespace {

// Measures how much of each listed letter box is covered by ink and reports the boxes that are too
// full. checkLetterBoxes walks the table from letteredPictures, loads each picture and passes its
// boxes first through covers and then through inkShare, which asks opaque about each inner pixel.
// A picture that fails to load, or a box that reaches outside the picture, adds no report.
constexpr int kShadowMargin = 4;

struct LetterBox {
    char letter;
    int x, y, width, height;
};

struct LetteredPicture {
    const char* path;
    bool keyedOnTopLeft;  // else transparent where alpha is low
    std::vector<LetterBox> boxes;
};

// Boxes sit side by side without gaps: in a row that starts at x = 16 with boxes 64 wide, the
// third letter gets x = 16 + 64 * 2 = 144.
std::vector<LetterBox> boxRow(std::string_view word, int x, int y, int width, int height) {
    std::vector<LetterBox> boxes;
    for (std::size_t k = 0; k < word.size(); ++k) boxes.push_back({word[k], x + width * int(k), y, width, height});
    return boxes;
}

std::vector<LetteredPicture> letteredPictures() {
    std::vector<LetterBox> banner = boxRow("EXCELLENT", 16, 16, 64, 86);
    for (const LetterBox& box : boxRow("TIMEOVER", 16, 112, 64, 81)) banner.push_back(box);
    return {
        {"source/logoletters.png", false,
         {{'W', 32, 32, 97, 152}, {'I', 160, 32, 64, 131}, {'N', 256, 32, 73, 136}, {'D', 352, 32, 76, 145}}},
        {"source/congrats.pcx", true, banner},
    };
}

// A keyed picture is compared by colour alone, with alpha masked off, so its top left pixel must
// be background. Otherwise alpha from 128 up counts as ink.
bool opaque(const RawImage& image, int x, int y, bool keyedOnTopLeft) {
    const std::uint32_t p = image.argb(x, y);
    if (keyedOnTopLeft) return (p & 0xFFFFFF) != (image.argb(0, 0) & 0xFFFFFF);
    return (p >> 24) >= 0x80;
}

// The 97 x 152 box of the W leaves 89 x 144 = 12816 measured pixels. A box of eight pixels or less
// in either direction has none and gives 0 instead of a division by zero.
double inkShare(const RawImage& image, const LetterBox& box, bool keyedOnTopLeft) {
    int inked = 0, area = 0;
    for (int y = box.y + kShadowMargin; y < box.y + box.height - kShadowMargin; ++y)
        for (int x = box.x + kShadowMargin; x < box.x + box.width - kShadowMargin; ++x) {
            ++area;
            if (opaque(image, x, y, keyedOnTopLeft)) ++inked;
        }
    return area == 0 ? 0.0 : double(inked) / area;
}

bool covers(const RawImage& image, const LetterBox& box) {
    return box.x >= 0 && box.y >= 0 && box.x + box.width <= image.width && box.y + box.height <= image.height;
}

}  // namespace

std::vector<std::string> checkLetterBoxes(const std::string& dataFolder) {
    std::vector<std::string> problems;
    for (const LetteredPicture& picture : letteredPictures()) {
        const std::string file = (std::filesystem::path(dataFolder) / picture.path).string();
        const std::optional<RawImage> image = std::string_view(picture.path).ends_with(".pcx") ? readPcx(file)
                                                                                              : readPng(file);
        if (!image) continue;
        for (const LetterBox& box : picture.boxes) {
            // inkShare does no bounds check of its own, so this test must come first.
            if (!covers(*image, box)) continue;
            const double share = inkShare(*image, box, picture.keyedOnTopLeft);
            // Exactly 90% still passes. The message cuts off the fraction, so a share of 0.904 is
            // reported as 90%.
            if (share > kMostInkInLetterBox)
                problems.push_back(std::string(picture.path) + ": the letter " + box.letter + " at (" +
                                   std::to_string(box.x) + ", " + std::to_string(box.y) + ") fills " +
                                   std::to_string(int(share * 100)) + "% of its box: a glyph stretched to the box");
        }
    }
    return problems;
}

}  // namespace content
