// Validation of the generated tree, independent of the builders: the table
// below restates what the game loads and where it cuts each picture.
#include "content/checker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "content/course_checker.h"
#include "content/letter_check.h"

namespace content {

namespace {

// Checks a data folder and returns one text line per problem, so an empty list means nothing was
// found. checkDataFolder runs the picture, font and sound checks in turn, and they append to one
// shared Report, so a bad file does not stop the checks of the others. Lists from the course,
// sprite sheet and letter checkers are added at the end. Picture checks rest on visible, which
// decides whether a pixel shows: TopLeft hides the colour of the picture's corner pixel, while
// Black hides zero alpha in four-channel pictures and pure black in others.
enum class Key { Black, TopLeft };

struct Rect {
    int x, y, w, h;
};

// Width and height are minimums. Each art rectangle must lie within them and hold at least one
// visible pixel. The path is a borrowed pointer, so its text must outlive the rule.
struct PictureRule {
    const char* path;
    int width, height;
    int channels;  // 0: either
    Key key;
    std::vector<Rect> art;
    bool opaque = false;  // a keyed 24-bit picture that must show everywhere
};

std::vector<PictureRule> pictureRules() {
    std::vector<PictureRule> rules = {
        {"source/titlescreen.png", 640, 480, 3, Key::Black, {{0, 0, 640, 480}}},
        {"source/titlescreentext.png", 447, 78, 4, Key::Black, {{0, 0, 447, 78}}},
        {"source/larkmoor.png", 512, 128, 4, Key::Black, {{0, 0, 448, 128}, {448, 0, 64, 128}}},
        {"source/logoletters.png", 568, 184, 4, Key::Black,
         {{32, 32, 97, 152}, {160, 32, 64, 131}, {256, 32, 73, 136}, {352, 32, 76, 145}, {448, 32, 47, 65},
          {512, 32, 56, 104}}},
        {"source/coursemenu.png", 626, 424, 4, Key::Black,
         {{32, 32, 140, 158}, {192, 32, 140, 158}, {352, 32, 140, 158}, {32, 192, 128, 146}, {192, 192, 128, 146},
          {352, 192, 128, 146}, {288, 352, 62, 72}, {352, 352, 62, 72}, {416, 352, 62, 72}, {32, 352, 62, 69},
          {96, 352, 62, 69}, {160, 352, 62, 69}, {512, 96, 114, 132}, {512, 256, 52, 43}, {512, 32, 13, 38},
          {544, 32, 13, 38}, {576, 32, 9, 22}, {608, 32, 9, 22}}},
        {"source/loading.png", 640, 480, 3, Key::Black, {{0, 0, 640, 480}}},
        {"source/highscores.png", 640, 960, 3, Key::Black, {{0, 0, 640, 960}}},
        {"source/highscorestitle.png", 147, 20, 4, Key::Black, {{0, 0, 147, 20}}},
        {"source/highscoresnewest.png", 148, 20, 4, Key::Black, {{0, 0, 148, 20}}},
        {"source/highscoresname.png", 68, 20, 4, Key::Black, {{0, 0, 68, 20}}},
        {"source/highscoresscore.png", 59, 20, 4, Key::Black, {{0, 0, 59, 20}}},
        {"source/highscorestime.png", 56, 20, 4, Key::Black, {{0, 0, 56, 20}}},
        {"source/highscoresdate.png", 56, 20, 4, Key::Black, {{0, 0, 56, 20}}},
        {"source/highscoresroute.png", 68, 20, 4, Key::Black, {{0, 0, 68, 20}}},
        {"source/instructions.png", 388, 241, 4, Key::Black,
         {{32, 32, 240, 61}, {32, 96, 356, 61}, {32, 160, 308, 61}, {32, 224, 212, 17}}},
        {"source/overlay.png", 344, 78, 4, Key::Black, {{16, 32, 209, 46}, {240, 32, 104, 46}}},
        {"source/statisticstitle.png", 151, 18, 4, Key::Black, {{0, 0, 151, 18}}},
        {"source/checkpoint.png", 196, 50, 0, Key::TopLeft, {{0, 0, 196, 50}}},
        {"source/arrows.png", 240, 32, 4, Key::Black, {{0, 0, 48, 32}, {48, 16, 16, 16}, {64, 16, 16, 16}, {80, 0, 112, 32}}},
        {"source/icons.png", 87, 58, 0, Key::TopLeft, {{70, 1, 17, 19}, {72, 23, 13, 15}, {72, 43, 13, 15}}},
        {"source/congrats.pcx", 592, 193, 0, Key::TopLeft, {}},
        {"source/jupiter.png", 1184, 512, 4, Key::Black,
         {{0, 0, 512, 512}, {512, 0, 224, 512}, {736, 0, 224, 512}, {960, 0, 224, 512}}},
        {"source/stars.png", 30, 6, 4, Key::Black,
         {{0, 1, 3, 3}, {3, 0, 5, 5}, {8, 0, 5, 5}, {13, 0, 5, 5}, {18, 0, 6, 6}, {24, 0, 6, 6}}},
        {"source/snowflake.png", 8, 8, 4, Key::Black, {{0, 0, 8, 8}}},
        {"source/underwaterlightbeam.png", 10, 10, 0, Key::Black, {{0, 0, 10, 10}}},
        {"source/highscorestitle-easy.png", 75, 26, 4, Key::Black, {{0, 0, 75, 26}}},
        {"source/highscorestitle-normal.png", 122, 26, 4, Key::Black, {{0, 0, 122, 26}}},
        {"source/highscorestitle-hard.png", 86, 26, 4, Key::Black, {{0, 0, 86, 26}}},
        {"source/caustics.png", 512, 256, 0, Key::Black, {}},
    };
    // Rows 19, 20 and 28 are picked by position; a row inserted above them means changing these
    // indices. The references also require that no rule is appended to the vector while they are
    // in use.
    PictureRule& icons = rules[19];
    // Adds 15 cells, five to a row, to the three in the table. Cell 7 is column 2 of row 1 and
    // starts at (30, 23).
    for (int c = 0; c < 15; ++c) icons.art.push_back({4 + 13 * (c % 5), 3 + 20 * (c / 5), 13, 15});
    PictureRule& congrats = rules[20];
    // Nine cells above and eight below, 64 apart. The ninth starts at x = 528 and ends at 592, the
    // picture's width; the lower row ends at 193, its height.
    for (int k = 0; k < 9; ++k) congrats.art.push_back({16 + 64 * k, 16, 64, 86});
    for (int k = 0; k < 8; ++k) congrats.art.push_back({16 + 64 * k, 112, 64, 81});
    PictureRule& caustics = rules[28];
    // Thirty-two frames in rows of eight: frame 10 starts at (128, 64), and the last ends at the
    // 512x256 corner.
    for (int k = 0; k < 32; ++k) caustics.art.push_back({(k % 8) * 64, (k / 8) * 64, 64, 64});
    for (PictureRule& rule : rules) {
        // A string_view compares the characters; comparing the raw pointers would compare
        // addresses.
        const std::string_view path = rule.path;
        rule.opaque = path == "source/titlescreen.png" || path == "source/loading.png" || path == "source/highscores.png";
    }
    return rules;
}

std::vector<std::string> courseViewPaths() {
    std::vector<std::string> paths;
    // Yields 15 paths, from stageA.png to stageO.png.
    for (char stage = 'A'; stage <= 'O'; ++stage) paths.push_back(std::string("source/credits/stage") + stage + ".png");
    return paths;
}

class Report {
public:
    void add(const std::string& file, const std::string& problem) { lines_.push_back(file + ": " + problem); }
    // Moves the lines out, so it is called once the checks that write to this report are done.
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
};

std::optional<RawImage> load(const std::string& folder, const std::string& path) {
    const std::string full = (std::filesystem::path(folder) / path).string();
    // The extension alone picks the reader, and the comparison is case-sensitive. An empty result
    // stands for a file that could not be read.
    return path.ends_with(".pcx") ? readPcx(full) : readPng(full);
}

bool visible(const RawImage& image, int x, int y, Key key) {
    const std::uint32_t p = image.argb(x, y);
    // The key colour comes from the picture itself and alpha is ignored, so the corner pixel is
    // hidden by definition.
    if (key == Key::TopLeft) return (p & 0xFFFFFF) != (image.argb(0, 0) & 0xFFFFFF);
    // With an alpha channel, opaque black counts as visible.
    if (image.channels == 4) return (p >> 24) != 0;
    return (p & 0xFFFFFF) != 0;
}

// One visible pixel is enough. The rectangle is not checked against the image here, so callers
// establish the size first.
bool holdsArt(const RawImage& image, const Rect& r, Key key) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (visible(image, x, y, key)) return true;
    return false;
}

void checkPicture(Report& report, const std::string& folder, const PictureRule& rule) {
    const auto image = load(folder, rule.path);
    if (!image) return report.add(rule.path, "missing or not a readable 8-bit RGB/RGBA picture");
    // The result is kept instead of leaving at once, so a small picture also gets its channel
    // count and PCX width checked.
    const bool tooSmall = image->width < rule.width || image->height < rule.height;
    if (tooSmall)
        report.add(rule.path, "smaller than " + std::to_string(rule.width) + "x" + std::to_string(rule.height));
    if (rule.path == std::string_view("source/congrats.pcx") && image->width % 2 != 0)
        report.add(rule.path, "PCX width must be even");
    if (rule.channels != 0 && image->channels != rule.channels)
        report.add(rule.path, rule.channels == 4 ? "must be 32-bit RGBA" : "must be 24-bit RGB");
    // The art rectangles lie within the rule's size: a smaller picture cannot
    // be searched for them.
    if (tooSmall) return;
    for (const Rect& r : rule.art)
        if (!holdsArt(*image, r, rule.key))
            report.add(rule.path, "no art in rectangle (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                                      std::to_string(r.w) + "x" + std::to_string(r.h) + ")");
    // Pure black vanishes in a keyed 24-bit picture.
    if (rule.opaque && image->channels == 3)
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if ((image->argb(x, y) & 0xFFFFFF) == 0) {
                    // Leaves at the first such pixel, giving one line per picture instead of one
                    // per pixel.
                    report.add(rule.path, "holds pure black, which the colour key makes transparent");
                    return;
                }
}

void checkArrows(Report& report, const std::string& folder) {
    const auto image = load(folder, "source/arrows.png");
    // Returns without a report because checkPicture already names these faults for the same file.
    // The test also keeps the fixed coordinates below inside the image.
    if (!image || image->channels != 4 || image->width < 240 || image->height < 32) return;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (image->argb(x, y) != 0xFF000000u)
                return report.add("source/arrows.png", "the head's top-left 16x16 must be opaque black");
    // Compares columns 144 to 191 with columns 80 to 127, one period of 64 earlier.
    for (int y = 0; y < 32; ++y)
        for (int x = 144; x < 192; ++x)
            if (image->argb(x, y) != image->argb(x - 64, y))
                return report.add("source/arrows.png", "the wind pattern must repeat every 64 px up to x 191");
}

void checkPlanetMask(Report& report, const std::string& folder) {
    const auto image = load(folder, "source/jupiter.png");
    if (!image || image->channels != 4 || image->width < 1184 || image->height < 512) return;
    // The mask occupies the sheet from column 512, so x here counts from its left edge.
    const auto alpha = [&](int x, int y) { return image->argb(512 + x, y) >> 24; };
    // Probes four points against a disc centred on (256, 256). (4, 256) is 252 away and (223, 256)
    // is 33 away, so both must be nearly opaque; (0, 0) is about 362 away and (223, 0) about 258,
    // so both must be empty. The limit of 250 leaves room for slight softness.
    if (alpha(4, 256) < 250 || alpha(0, 0) != 0 || alpha(223, 0) != 0 || alpha(223, 256) < 250)
        report.add("source/jupiter.png", "the final mask must be the left part of a disc of radius 256");
}

// The glyph count may be lower than columns times rows: a 32 by 3 sheet with 94 glyphs leaves two
// cells that are not examined.
struct FixedFontRule {
    const char* path;
    int cellW, cellH, columns, rows, glyphs;
};

void checkFixedFont(Report& report, const std::string& folder, const FixedFontRule& rule) {
    const auto image = load(folder, rule.path);
    if (!image) return report.add(rule.path, "missing or unreadable");
    // The size must match exactly, unlike the minimum in checkPicture. This also keeps the cells
    // below within the image.
    if (image->width != rule.cellW * rule.columns || image->height != rule.cellH * rule.rows)
        return report.add(rule.path, "sheet must be exactly " + std::to_string(rule.cellW * rule.columns) + "x" +
                                         std::to_string(rule.cellH * rule.rows));
    for (int g = 0; g < rule.glyphs; ++g) {
        // Glyphs run row by row: in a sheet of 32 columns with 8x8 cells, glyph 40 is column 8 of
        // row 1 and starts at (64, 8).
        const Rect cell{(g % rule.columns) * rule.cellW, (g / rule.columns) * rule.cellH, rule.cellW, rule.cellH};
        if (!holdsArt(*image, cell, Key::Black)) report.add(rule.path, "glyph " + std::to_string(g) + " is empty");
    }
}

void checkMenuFont(Report& report, const std::string& folder) {
    const auto solid = load(folder, "source/fonts/menusolid.png");
    const auto outline = load(folder, "source/fonts/menuoutline.png");
    if (!solid || !outline) return report.add("source/fonts/menu*.png", "missing or unreadable");
    if (solid->height != 42) report.add("source/fonts/menusolid.png", "must be exactly 42 rows high");
    // Boxes from sheets of different sizes cannot be compared, so the check ends here.
    if (solid->width != outline->width || solid->height != outline->height)
        return report.add("source/fonts/menuoutline.png", "must be the size of menusolid.png");
    const ScanResult solidScan = scanSeparatedGlyphs(*solid, 0x00FF00);
    const ScanResult outlineScan = scanSeparatedGlyphs(*outline, 0x00FF00);
    if (!solidScan.error.empty()) report.add("source/fonts/menusolid.png", solidScan.error);
    if (!outlineScan.error.empty()) report.add("source/fonts/menuoutline.png", outlineScan.error);
    // The count is tested after a clean scan only, since a failed one stops with a partial list.
    if (solidScan.error.empty() && solidScan.glyphs.size() != 94)
        report.add("source/fonts/menusolid.png", "must hold 94 glyphs");
    // The outline is drawn over the solid glyph at the offset of its own box,
    // so both sheets must cut to the same boxes to line up.
    for (std::size_t g = 0; g < std::min(solidScan.glyphs.size(), outlineScan.glyphs.size()); ++g) {
        const GlyphBox& a = solidScan.glyphs[g];
        const GlyphBox& b = outlineScan.glyphs[g];
        // Ends at the first mismatch, so a shift that runs through the sheet gives one line.
        if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height)
            return report.add("source/fonts/menuoutline.png", "glyph " + std::to_string(g) + " box differs from menusolid.png");
    }
}

void checkSounds(Report& report, const std::string& folder) {
    static const char* kSounds[] = {
        "title", "credits", "highscores", "track1", "track2", "track3", "victory", "timeover", "menuchange",
        "menuselect", "gamestart", "flap", "wallimpact", "foodpickup", "houndhit", "houndland", "ridearrows",
        "ridearrowstwinkle", "tally", "ticker", "checkpoint", "bubbles", "thunderambient", "thundercrack1",
        "thundercrack2", "thundercrack3", "ufolaser"};
    for (const char* name : kSounds) {
        const std::string path = std::string("sounds/") + name + ".ogg";
        const auto bytes = readFile((std::filesystem::path(folder) / path).string());
        // The size test comes first, so memcmp has four bytes to read. It looks at the stream
        // signature and does not decode the sound.
        if (!bytes || bytes->size() < 64 || std::memcmp(bytes->data(), "OggS", 4) != 0)
            report.add(path, "missing or not an Ogg stream");
    }
}

}  // namespace

// Cuts the sheet at columns that contain the separator colour; a glyph is the tight box of
// non-transparent pixels between two of them. What lies before the first or after the last
// separator yields no glyph, so 94 glyphs need 95 separators. On an error, the glyphs found so far
// stay in the result.
ScanResult scanSeparatedGlyphs(const RawImage& sheet, std::uint32_t separator) {
    constexpr int kNone = 0x7FFFFFFF;
    ScanResult result;
    bool started = false;
    int minX = kNone, minY = kNone, maxX = 0, maxY = 0;
    for (int x = 0; x < sheet.width; ++x) {
        bool isSeparator = false;
        for (int y = 0; y < sheet.height && !isSeparator; ++y) {
            const std::uint32_t p = sheet.argb(x, y);
            // Alpha is masked off on both sides, so the separator is recognised at any opacity,
            // and it is tested before the pixel can count as part of a glyph.
            if ((p & 0xFFFFFF) == (separator & 0xFFFFFF)) {
                isSeparator = true;
            } else if ((p >> 24) != 0) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
        if (!isSeparator) continue;
        if (started) {
            // A minimum still at kNone means no visible pixel was seen, so two adjacent separator
            // columns are an error, not an empty glyph.
            if (minX == kNone || minY == kNone || maxX == 0 || maxY == 0) {
                result.error = "invalid glyph " + std::to_string(result.glyphs.size()) + " before column " +
                               std::to_string(x);
                return result;
            }
            // The limits are inclusive, hence the added 1: columns 3 to 7 are 5 wide.
            result.glyphs.push_back({minX, minY, maxX - minX + 1, maxY - minY + 1});
        }
        // The first separator merely opens the first glyph. Resetting the limits here drops
        // anything collected to its left.
        started = true;
        minX = minY = kNone;
        maxX = maxY = 0;
    }
    return result;
}

std::vector<std::string> checkDataFolder(const std::string& dataFolder) {
    Report report;
    for (const PictureRule& rule : pictureRules()) checkPicture(report, dataFolder, rule);
    // The rule borrows each path's characters for the length of the call, while the vector of
    // paths lives until the loop ends. One rectangle over the full 300x200 asks for some visible
    // pixel, and the final flag forbids pure black throughout.
    for (const std::string& path : courseViewPaths())
        checkPicture(report, dataFolder, {path.c_str(), 300, 200, 3, Key::Black, {{0, 0, 300, 200}}, true});
    checkArrows(report, dataFolder);
    checkPlanetMask(report, dataFolder);
    static const FixedFontRule kFixedFonts[] = {
        {"source/fonts/font8x8.pcx", 8, 8, 32, 3, 94},
        {"source/fonts/score3.png", 26, 32, 10, 1, 10},
        {"source/fonts/comicsmall.png", 10, 11, 36, 2, 68},
        {"source/fonts/nextareafont.png", 7, 6, 36, 2, 68},
    };
    for (const FixedFontRule& rule : kFixedFonts) checkFixedFont(report, dataFolder, rule);
    checkMenuFont(report, dataFolder);
    checkSounds(report, dataFolder);
    // Taken after the last check that writes to the report, so its lines come before those of the
    // separate checkers.
    std::vector<std::string> problems = report.take();
    for (auto more : {checkCourseFiles(dataFolder),
                      checkSpriteSheets(dataFolder, sprite_layout::kSpriteLayout, sprite_layout::kSpriteSheets),
                      checkLetterBoxes(dataFolder)})
        problems.insert(problems.end(), more.begin(), more.end());
    return problems;
}

}  // namespace content
