// Course file writes that fail leave nothing under the final name and say
// which file failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "content/course_files.h"
#include "content/course_levels.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class CourseFilesTest : public test_support::TempFolderTest {};

TEST_F(CourseFilesTest, FailedWriteNamesTheFileAndLeavesNoPartialFile) {
    // A folder where the level should go: the final rename cannot replace it.
    fs::create_directories("data/Levels/null.kgl");
    try {
        content::writeFrontEndLevel("data");
        FAIL() << "the write reported success";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("data/Levels/null.kgl"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists("data/Levels/null.kgl.partial"));
    EXPECT_TRUE(fs::is_directory("data/Levels/null.kgl"));
}

TEST_F(CourseFilesTest, SuccessfulWriteLeavesOnlyTheFinalFile) {
    content::writeFrontEndLevel("data");
    EXPECT_TRUE(fs::is_regular_file("data/Levels/null.kgl"));
    EXPECT_FALSE(fs::exists("data/Levels/null.kgl.partial"));
}

TEST(EncoderScratchFolderTest, LiesBesideTheDataFolderNotInIt) {
    EXPECT_EQ(content::encoderScratchFolder("/game/build/data"), "/game/build/data.coder");
    EXPECT_EQ(content::encoderScratchFolder("/game/build/data/"), "/game/build/data.coder");
}

}  // namespace
