// The letter-box check passes the generator's own title and banner letters
// and catches a glyph stretched to fill its box, in both lettered pictures.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "content/image_files.h"
#include "content/letter_check.h"
#include "content/lettering.h"
#include "content/pictures.h"
#include "content/scenery.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_folder.h"

namespace {

using content::Canvas;
using content::Lettering;
using content::Mask;

constexpr char kTitle[] = "source/logoletters.png";
constexpr char kBanner[] = "source/congrats.pcx";
constexpr content::Rgba kKey{1, 0, 1, 1};

struct Box {
    int x, y, width, height;
};
constexpr Box kTitleI{160, 32, 64, 131};
constexpr Box kBannerI{80, 112, 64, 81};  // "TIMEOVER", second letter

// The fault: the glyph's ink resized to the whole box less its outline room.
void paintStretched(Canvas& canvas, Lettering& lettering, char letter, const Box& box) {
    constexpr int kOutline = 4, kPad = kOutline + 3;
    const content::GlyphInk ink = lettering.glyph(content::Face::SansBold, box.height, static_cast<unsigned char>(letter));
    const int w = box.width - 2 * kPad, h = box.height - 2 * kPad;
    Mask padded(box.width, box.height);
    padded.unite(ink.mask.resized(w, h), kPad - 1, kPad - 1);
    content::paintLettering(canvas, padded, box.x, box.y,
                            content::goldTitleStyle(float(box.y + kPad), float(box.y + kPad + h), kOutline));
}

// A keyed picture holds art where the painting is at least half opaque.
Canvas onKey(const Canvas& art) {
    Canvas out(art.width(), art.height(), kKey);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if (art.at(x, y).a >= 0.5f) out.set(x, y, content::withAlpha(art.at(x, y), 1));
    return out;
}

using Painter = std::function<void(Canvas&, Lettering&)>;

content::PictureJob titleWith(const Painter& paint) {
    return {kTitle, content::PixelFormat::Rgba, [paint](Lettering& lettering) {
                Canvas canvas(568, 184);
                paint(canvas, lettering);
                return canvas;
            }};
}

content::PictureJob bannerWith(const Painter& paint) {
    return {kBanner, content::PixelFormat::Rgb, [paint](Lettering& lettering) {
                Canvas canvas(592, 193);
                paint(canvas, lettering);
                return onKey(canvas);
            }};
}

// Solid ink across the inner width of the box (inside the four-pixel
// margin), `rows` rows down from the inner top.
Painter solidRows(const Box& box, int rows) {
    return [=](Canvas& canvas, Lettering&) {
        canvas.fillRect(box.x + 4, box.y + 4, box.width - 8, rows, content::hex(0xFFC000));
    };
}

content::PictureJob generated(const std::string& path) {
    for (content::PictureJob& job : content::frontEndPictures())
        if (job.path == path) return job;
    ADD_FAILURE() << "the generator writes no " << path;
    return {};
}

struct LetterCase {
    const char* name;
    std::function<content::PictureJob()> picture;
    std::string expected;  // a text the one problem line holds; empty: no problem
};

void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

// The title I's inner area is 56 x 123 = 6888 pixels: 110 full rows ink
// 89.4 %, 111 rows 90.2 %.
const LetterCase kCases[] = {
    {"GeneratedTitleLetters", [] { return generated(kTitle); }, ""},
    {"GeneratedBannerLetters", [] { return generated(kBanner); }, ""},
    {"StretchedTitleI", [] { return titleWith([](Canvas& c, Lettering& l) { paintStretched(c, l, 'I', kTitleI); }); },
     "source/logoletters.png: the letter I at (160, 32) fills"},
    {"StretchedBannerI", [] { return bannerWith([](Canvas& c, Lettering& l) { paintStretched(c, l, 'I', kBannerI); }); },
     "source/congrats.pcx: the letter I at (80, 112) fills"},
    {"InkJustUnderTheLimit", [] { return titleWith(solidRows(kTitleI, 110)); }, ""},
    {"InkJustOverTheLimit", [] { return titleWith(solidRows(kTitleI, 111)); }, "the letter I at (160, 32) fills 90%"},
};

class LetterBoxCheck : public test_support::TempFolderTest, public testing::WithParamInterface<LetterCase> {};

TEST_P(LetterBoxCheck, FlagsOnlyABoxTheInkFills) {
    Lettering lettering;
    content::writePicture(GetParam().picture(), ".", lettering);
    const std::vector<std::string> problems = content::checkLetterBoxes(".");
    if (GetParam().expected.empty()) {
        EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(GetParam().expected), std::string::npos) << problems[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, LetterBoxCheck, testing::ValuesIn(kCases),
                                                   test_support::ByPrintedCase());

TEST(LetterBoxCheckOfAFolder, LeavesMissingPicturesToThePictureRules) {
    EXPECT_TRUE(content::checkLetterBoxes("no such folder").empty());
}

}  // namespace
