// The course files load the way the game loads them: the fifteen tile sets
// under engine ids 0-14, then each difficulty's fifteen levels and the
// front-end level, through the engine's own loaders; every tile the game's
// tile animations step through exists, so no step is silently skipped.
#include <gtest/gtest.h>

#include <string>

#include "content/course_rules.h"
#include "engine/core/KGTileSets.h"
#include "tests/content/engine_pictures.h"
#include "tests/engine/core/HeadlessEngine.h"

namespace {

namespace cr = content::course;
using content_tests::GamePath;

// An error may carry a null message, and building a std::string from a null pointer is undefined,
// so that case becomes an empty string.
std::string messageOf(const KGError& error) {
    return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
}

class EngineCoursesTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests below can take all the
    // course tile sets as loaded. Engine id k is the course index, which is why they pass k
    // straight to GetTileSet.
    void SetUp() override {
        ASSERT_FALSE(engine.Start().IsError());
        for (int k = 0; k < cr::kCourseCount; ++k) {
            const std::string path = GamePath(std::string("Data\\TileSets\\") + cr::courseAt(k).levelName + ".KGT");
            const KGError error = engine.LoadTileSet(path.c_str(), k);
            ASSERT_FALSE(error.IsError()) << path << ": " << messageOf(error);
        }
    }

    // gtest builds a new fixture for each test, so sequences added to the sets in one test do not
    // count in another.
    headless::HeadlessEngine engine;
};

TEST_F(EngineCoursesTest, TileSetsCarryTheirCoursesInternalIds) {
    const int anchors[][2] = {{0, 21}, {1, 22}, {2, 26}, {6, 29}, {9, 30}, {10, 33}, {12, 35}, {13, 31}, {14, 28}};
    for (const auto& [k, id] : anchors) EXPECT_EQ(engine.GetTileSet(k)->GetInternalID(), id) << "course " << k;
}

TEST_F(EngineCoursesTest, EveryAnimationStepBindsToATile) {
    for (int k = 0; k < cr::kCourseCount; ++k) {
        KGTileSet* set = engine.GetTileSet(k);
        // Animations are looked up by the set's internal id, not by the course index: course 0
        // asks for those of id 21.
        for (const cr::TileAnimation& animation : cr::tileAnimations(set->GetInternalID())) {
            KGTileAnimSequence* sequence = set->AddAnimSequence();
            ASSERT_NE(sequence, nullptr);
            for (int tile : animation.tiles) sequence->Add(KGTileAnimTile(tile, static_cast<std::uint32_t>(animation.durationMs)));
            // A count below the table's length means Add left out a step, which would shorten the
            // animation without an error.
            EXPECT_EQ(sequence->GetNumSteps(), static_cast<int>(animation.tiles.size()))
                << "course " << k << ", animation of tile " << animation.tiles.front();
            EXPECT_EQ(sequence->GetTileID(0), animation.tiles.front());
        }
    }
    // The sets with their own animations get three to seven more.
    EXPECT_EQ(engine.GetTileSet(9)->GetNumAnimSequences(), 5);
    EXPECT_EQ(engine.GetTileSet(6)->GetNumAnimSequences(), 9);
    EXPECT_EQ(engine.GetTileSet(0)->GetNumAnimSequences(), 2);
}

TEST_F(EngineCoursesTest, EveryDifficultysLevelsAndTheFrontEndLevelLoad) {
    for (const std::string& folder : cr::difficultyFolders()) {
        for (int k = 0; k < cr::kCourseCount; ++k) {
            const std::string path = GamePath("Data\\Levels\\" + folder + "\\" + cr::courseAt(k).levelName + ".KGL");
            const KGError error = engine.LoadLevel(path.c_str(), k);
            ASSERT_FALSE(error.IsError()) << path << ": " << messageOf(error);
            KGLevel* level = engine.GetLevel(k);
            EXPECT_EQ(level->GetInternalID(), cr::courseAt(k).internalId) << path;
            // A level may hold more layers than the course table asks for, but not fewer.
            EXPECT_GE(level->GetNumLayers(), cr::courseAt(k).layerCount) << path;
        }
        // The next difficulty loads its levels under the same ids, so they are released first.
        for (int k = 0; k < cr::kCourseCount; ++k) engine.FreeLevel(k);
    }
    // Id 99 lies outside the course range, so this level shares no slot with a course level.
    const KGError error = engine.LoadLevel(GamePath("Data\\Levels\\null.kgl").c_str(), 99);
    ASSERT_FALSE(error.IsError()) << messageOf(error);
    EXPECT_EQ(engine.GetLevel(99)->GetNumLayers(), 2);
}

}  // namespace
