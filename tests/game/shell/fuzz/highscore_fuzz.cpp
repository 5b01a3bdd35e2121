// Arbitrary bytes as "highscore.dat": a refused file leaves every record in
// memory as it was; an accepted one holds only what the game itself can
// show, and saving it and loading it again gives the same records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/shell/GameState.h"
#include "game/shell/HighScoreTableRow.h"
#include "game/shell/HighScores.h"
#include "game/shell/HighScoresFile.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

namespace {

using fuzz_support::Require;

// Puts marker records in memory, lets the loader read the input as its file, and compares
// snapshots of all tables, course records and flags. A refusal must leave the snapshot equal; an
// acceptance must pass the display checks and survive a save and a reload. The tables are made
// once and stay for the later runs of the process, so the markers have to be put back before each
// load.
constexpr std::size_t kLargestInput = 4096;

std::vector<std::uint32_t> Snapshot() {
  std::vector<std::uint32_t> words;
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int p = 0; p < kTablePlaces; ++p) {
      const KHighScoreEntry& e = (*Game.HighScoreTables[d])[p];
      // Starts at zero because only three bytes are copied in; the fourth would otherwise be
      // random and make equal records compare as different.
      std::uint32_t initials = 0;
      std::memcpy(&initials, e.initials, 3);
      for (std::uint32_t w : {initials, e.bones, e.time, e.day, e.month, e.year, e.route}) words.push_back(w);
    }
    for (const CourseRecord& r : Game.CourseRecords[d]) {
      words.push_back(r.time);
      words.push_back(r.bones);
    }
    words.push_back(Game.CompletionFlags[d] ? 1 : 0);
  }
  return words;
}

// Records unlike anything the seeds hold, so a partial overwrite shows.
void PutKnownRecords() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int p = 0; p < kTablePlaces; ++p) {
      KHighScoreEntry& e = (*Game.HighScoreTables[d])[p];
      std::memcpy(e.initials, "Q7 ", 3);
      // The count tells the place: index 0 holds 77, index 3 holds 80, so a shifted row shows.
      e.bones = 77u + static_cast<std::uint32_t>(p);
      e.route = 2u;
    }
    for (int n = 0; n < kCourseRecordCount; ++n) Game.CourseRecords[d][n] = CourseRecord{4444u, 5u << 16 | 6u};
    // Only index 1 is set, so a load that sets or clears the flags wholesale is noticed.
    Game.CompletionFlags[d] = d == 1;
  }
}

void CheckWithinWhatTheGameShows() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int p = 0; p < kTablePlaces; ++p) {
      const KHighScoreEntry& e = (*Game.HighScoreTables[d])[p];
      for (char c : e.initials) Require(IsInitialsCharacter(c), "initials are letters, digits or blanks");
      int courses[kRouteIconsMax];
      const int count = RouteCourses(e.route, courses);
      // The count is checked before the loop uses it as an index bound; Require aborts, so a count
      // above the array size never reaches the loop.
      Require(count >= 0 && count <= kRouteIconsMax, "at most five route courses");
      for (int k = 0; k < count; ++k) Require(courses[k] >= 0 && courses[k] < 15, "route courses lie in the pyramid");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return 0;
  const fuzz_support::InScratchFolder scratch;
  // The first table stands for all of them: if it exists, an earlier run has already made the set.
  if (Game.HighScoreTables[0] == nullptr) CreateHighScoreTables();
  PutKnownRecords();
  const std::vector<std::uint32_t> before = Snapshot();
  if (!fuzz_support::WriteInput("highscore.dat", data, size)) return 0;
  if (!LoadHighScores()) {
    Require(Snapshot() == before, "a refused file changes no record");
    Require(!platform::FileExists("highscore.dat"), "a refused file is deleted");
    return 0;
  }
  CheckWithinWhatTheGameShows();
  const std::vector<std::uint32_t> loaded = Snapshot();
  Require(SaveHighScores(), "an accepted file can be saved");
  // Replaces the accepted records with the markers, so that the reload has something to undo.
  PutKnownRecords();
  Require(LoadHighScores(), "a saved file loads");
  Require(Snapshot() == loaded, "saving and loading again gives the same records");
  platform::RemoveFile("highscore.dat");
  return 0;
}
