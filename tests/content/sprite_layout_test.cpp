// The shared sprite layout against the catalogue the game defines its
// sprites from, and the painted sheets against the layout: every sprite
// holds art, and the frames of every animated sequence read apart.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "content/image_files.h"
#include "game/play/SpriteSheetLayout.h"

namespace {

using sprite_layout::SpriteLayoutRow;

// Pins the sprite table to a fixed catalogue of ids and minimum sheet sizes, then compares the
// painted frames of each animation. The ranges expanded here include both ends, so {10, 13} gives
// 10, 11, 12, 13. For the frames, a sequence supplies neighbouring sprite ids, each id is looked
// up in the layout, its rectangle is cut from the decoded sheet, and the two cut-outs are compared
// pixel by pixel. Decoded sheets are kept in a cache shared by the tests of one process.
std::vector<int> ids(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> list;
    for (auto [first, last] : ranges)
        for (int id = first; id <= last; ++id) list.push_back(id);
    return list;
}

TEST(SpriteLayoutTest, HoldsTheCataloguesIdsPerSurfaceInAscendingOrder) {
    const std::map<int, std::vector<int>> expected = {
        {0, ids({{0, 0}, {10, 13}, {20, 23}, {30, 31}, {40, 40}, {100, 101}, {110, 116}, {120, 124}, {130, 130}, {200, 205}})},
        {1, ids({{2000, 2001}, {3000, 3002}, {3100, 3100}, {3200, 3202}, {4000, 4008}, {4010, 4018}, {4020, 4028},
                 {4030, 4038}, {5000, 5005}, {5100, 5100}, {5110, 5111}, {5200, 5200}, {5210, 5211}, {100000, 100000}})},
        {2, ids({{6000, 6002}, {6100, 6102}, {7000, 7002}, {7100, 7102}, {7200, 7202}, {7300, 7300}, {10000, 10003},
                 {10100, 10103}, {10200, 10203}, {10300, 10300}, {12000, 12003}, {12010, 12013}, {18000, 18005},
                 {18100, 18105}, {18200, 18205}})},
        {3, ids({{8000, 8000}, {8100, 8100}, {8200, 8200}, {8300, 8300}, {9000, 9011}, {9100, 9111}, {9200, 9200},
                 {11000, 11004}, {11010, 11014}, {11020, 11024}, {14000, 14004}})},
        {4, ids({{1000, 1011}})},
        {5, ids({{13000, 13001}})},
        {6, ids({{15000, 15002}})},
        {7, ids({{16000, 16005}})},
        {8, ids({{17000, 17009}})},
        {9, ids({{14100, 14104}})},
        {11, ids({{20000, 20001}, {20100, 20101}})},
    };
    const std::map<int, int> counts = {{0, 33}, {1, 58}, {2, 55}, {3, 49}, {4, 12}, {5, 2}, {6, 3}, {7, 6}, {8, 10}, {9, 5}, {11, 4}};
    std::map<int, std::vector<int>> found;
    // Starting at -1 lets sprite 0 pass; the strict comparison runs across the whole table, so a
    // duplicate id fails as well as a misplaced one.
    int previous = -1;
    for (const SpriteLayoutRow& row : sprite_layout::kSpriteLayout) {
        EXPECT_GT(row.spriteId, previous) << "rows out of order at sprite " << row.spriteId;
        previous = row.spriteId;
        found[row.surfaceId].push_back(row.spriteId);
    }
    EXPECT_EQ(std::size(sprite_layout::kSpriteLayout), 237u);
    // Whole maps are compared, so a row on a surface absent from the list, such as 10, fails too.
    // This must precede the loop below, whose found[surface] would insert an empty entry for a
    // missing surface.
    EXPECT_EQ(found, expected);
    for (auto [surface, count] : counts) EXPECT_EQ(found[surface].size(), static_cast<std::size_t>(count)) << "surface " << surface;
}

TEST(SpriteLayoutTest, SheetsAreLargeEnoughForTheTellingRows) {
    const std::map<std::string, std::pair<int, int>> minimum = {
        {"dogsprites.pcx", {98, 192}}, {"enemies.pcx", {390, 474}}, {"bgsprites.pcx", {98, 98}},
        {"lasers.png", {224, 133}},    {"nextarea.pcx", {153, 128}}};
    for (const auto& sheet : sprite_layout::kSpriteSheets) {
        const auto need = minimum.find(sheet.fileName);
        // Sheets without an entry in the table of minimums have no size demand here.
        if (need == minimum.end()) continue;
        EXPECT_GE(sheet.width, need->second.first) << sheet.fileName;
        EXPECT_GE(sheet.height, need->second.second) << sheet.fileName;
    }
}

// ---- frames of the animated sequences ----------------------------------------

struct Sequence {
    // Becomes the test's name, so it must be unique and hold only letters, digits or underscores.
    std::string name;
    // Sprite ids in the order they are compared, which need not ascend and may return to an
    // earlier frame.
    std::vector<int> frames;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

std::vector<Sequence> animatedSequences() {
    std::vector<Sequence> list = {
        {"HeroWaiting", {10, 11}},        {"HeroWalking", {20, 21, 22, 23}},  {"HeroLookingAbout", {31, 30, 0}},
        {"HeroMunching", ids({{110, 116}})}, {"HeroYawning", ids({{120, 124}})}, {"HeroWingBeat", ids({{201, 205}})},
        {"BoneSpin", ids({{1000, 1011}})}, {"StaticEnemyPulse", {2000, 2001}}, {"GunnerSaucer", {3000, 3001, 3002}},
        {"LaserShot", {3200, 3201, 3202}}, {"DropperThrow", {5001, 5002, 5003}}, {"DropperIdle", {5004, 5005}},
        {"FallingTrail", {5110, 5111}},    {"HitTrail", {5210, 5211}},        {"PickupSparkle", {6001, 6002}},
        {"HitSparkle", {6101, 6102}},      {"WindSparkleA", ids({{12000, 12003}})}, {"WindSparkleB", ids({{12010, 12013}})},
        {"Ripple", ids({{14100, 14104}})}, {"StreakWide", ids({{16000, 16002}})}, {"StreakThin", ids({{16003, 16005}})},
        {"SignRotor", ids({{17001, 17004}})}, {"SignLamps", {17007, 17008, 17009}}, {"EndingNormal", {20000, 20001}},
        {"EndingHard", {20100, 20101}},
    };
    const std::string critters[] = {"Sparrow", "Songbird", "Parrot", "Bat"};
    for (int v = 0; v < 4; ++v) {
        // Each kind has a block of ten ids: for Bat, v is 3 and b is 4030, so its hop is 4034,
        // 4030 and its scratch 4032, 4038, 4033.
        const int b = 4000 + 10 * v;
        list.push_back({critters[v] + "Hop", {b + 4, b}});
        list.push_back({critters[v] + "Flight", {b + 5, b + 6}});
        list.push_back({critters[v] + "Scratch", {b + 2, b + 8, b + 3}});
    }
    for (int k = 0; k < 3; ++k) {
        const int s = 11000 + 10 * k, c = 18000 + 100 * k;
        list.push_back({"ArcFlyer" + std::to_string(k), ids({{s, s + 4}})});
        list.push_back({"Confetti" + std::to_string(k), {c + 1, c, c + 1, c + 2, c + 4, c + 3, c + 4, c + 5}});
    }
    return list;
}

// Throws for an unknown id, so a sequence naming a sprite the layout lacks fails its test.
const SpriteLayoutRow& rowOf(int id) {
    for (const SpriteLayoutRow& row : sprite_layout::kSpriteLayout)
        if (row.spriteId == id) return row;
    throw std::runtime_error("no sprite " + std::to_string(id));
}

// Decodes a sheet on first use and keeps it for later calls. A map leaves references to its
// elements valid when others are added, so a returned sheet survives later loads. A surface with
// no listed sheet makes at() throw.
const content::RawImage& sheetOf(int surfaceId) {
    static std::map<int, content::RawImage> sheets;
    if (sheets.count(surfaceId) == 0)
        for (const auto& sheet : sprite_layout::kSpriteSheets)
            if (sheet.surfaceId == surfaceId) {
                const std::string path = std::string(WINDHOUND_DATA_DIR) + "/source/" + sheet.fileName;
                const std::optional<content::RawImage> image =
                    std::string(sheet.fileName).ends_with(".png") ? content::readPng(path) : content::readPcx(path);
                // Throwing before the store keeps an unreadable picture out of the cache.
                if (!image) throw std::runtime_error("cannot read " + path);
                sheets[surfaceId] = *image;
            }
    return sheets.at(surfaceId);
}

// A sprite's non-key pixels by their offset from its origin.
std::map<std::pair<int, int>, std::uint32_t> artOf(int id) {
    const SpriteLayoutRow& r = rowOf(id);
    const content::RawImage& sheet = sheetOf(r.surfaceId);
    std::map<std::pair<int, int>, std::uint32_t> art;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t argb = sheet.argb(x, y);
            // On a four-channel sheet magenta is key only when fully transparent, so opaque
            // magenta counts as art; with fewer channels the colour alone decides.
            const bool key = (argb & 0xFFFFFFu) == 0xFF00FFu && (sheet.channels < 4 || argb >> 24 == 0);
            // Offsets from the origin line up frames whose rectangles differ in size or place:
            // with r.x 40 and originX 10, sheet column 55 is stored as 5.
            if (!key) art[{x - r.x - r.originX, y - r.y - r.originY}] = argb;
        }
    return art;
}

// Counts offsets where the colours differ or only one frame has art, over the larger frame's pixel
// count. If 80 pixels all match within a frame of 100, the share is 20 / 100 = 0.2; frames with no
// overlap can exceed 1. Two empty frames give 0 / 0, which is not a number and fails the caller's
// comparison.
double differingShare(int a, int b) {
    const auto first = artOf(a), second = artOf(b);
    std::size_t differing = 0;
    for (const auto& [at, colour] : first) {
        const auto other = second.find(at);
        if (other == second.end() || other->second != colour) ++differing;
    }
    // Only offsets missing from the first frame are counted here, since shared ones were already
    // judged above.
    for (const auto& entry : second)
        if (first.count(entry.first) == 0) ++differing;
    return double(differing) / double(std::max(first.size(), second.size()));
}

class SequenceFramesTest : public testing::TestWithParam<Sequence> {};

TEST_P(SequenceFramesTest, ConsecutiveFramesDifferInATenthOfTheirArt) {
    const std::vector<int>& frames = GetParam().frames;
    // Writing i + 1 < size keeps an empty list from wrapping the unsigned size. The last frame is
    // not compared with the first.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        // A frame held for two steps would have a share of 0, so equal neighbours are passed over.
        if (frames[i] == frames[i + 1]) continue;
        EXPECT_GE(differingShare(frames[i], frames[i + 1]), 0.1) << "sprites " << frames[i] << " and " << frames[i + 1];
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SequenceFramesTest, testing::ValuesIn(animatedSequences()),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

}  // namespace
