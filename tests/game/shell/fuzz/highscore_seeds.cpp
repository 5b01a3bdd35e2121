// Writes the "highscore.dat" seeds with the game's own saver: the defaults,
// full tables, course records and flags; and the edge files: hostile
// initials, a route of fifteen courses, and streams cut short.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/GameState.h"
#include "game/shell/HighScores.h"
#include "game/shell/HighScoresFile.h"
#include "tests/engine/files/fuzz/stream_seed_folder.h"

namespace {

// Builds the seeds in steps on the same global records: the defaults, then filled tables, then
// course records, then flags, each save keeping what the earlier steps put in. "flags.dat" is thus
// the fullest file, and the cut copies are taken from it, so it has to be saved first. The hostile
// seed is written from a record set of its own and leaves the global records alone.
bool SaveAs(const std::string& name) {
  if (!SaveHighScores()) return false;
  std::error_code error;
  std::filesystem::rename("highscore.dat", name, error);
  return !error;
}

bool CutCopy(const std::string& from, const std::string& to, double fraction) {
  std::error_code error;
  const auto size = std::filesystem::file_size(from, error);
  if (error) return false;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  // The fraction is rounded down to whole bytes: half of 1001 bytes is 500. The copy is cut, never
  // the source, which the next fraction needs whole.
  std::filesystem::resize_file(to, static_cast<std::uintmax_t>(static_cast<double>(size) * fraction), error);
  return !error;
}

void FillTables() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int p = 0; p < kTablePlaces; ++p) {
      // Three characters without a terminator. Index 2 of difficulty 1 gives "C1Z", 18000 bones,
      // time 102 and route 3.
      const char initials[3] = {static_cast<char>('A' + p), static_cast<char>('0' + d), 'Z'};
      (*Game.HighScoreTables[d])[p] =
          KHighScoreEntry(initials, 20000u - 1000u * p, 100u + p, 0xA0000000u, 1 + p % 5);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !stream_seeds::EnterSeedFolder(argv[1])) return 1;
  CreateHighScoreTables();
  bool ok = SaveAs("defaults.dat");
  FillTables();
  ok &= SaveAs("full_tables.dat");
  for (int d = 0; d < kDifficultyCount; ++d) {
    // Course 15 gets the time 30150; the bones word packs 3 in its upper and 5 in its lower 16
    // bits.
    for (int n = 0; n < kCourseRecordCount; ++n) Game.CourseRecords[d][n] = CourseRecord{30000u + 10u * n, 3u << 16 | 5u};
  }
  ok &= SaveAs("records.dat");
  Game.CompletionFlags[0] = true;
  Game.CompletionFlags[2] = true;
  ok &= SaveAs("flags.dat");
  HighScoreRecords hostile;
  // Each string has exactly three bytes before its terminator, which is all the copy below takes.
  const char* initials[] = {"%s%", "\n^C", "\x80\xFF\x7F"};
  for (int k = 0; k < 3; ++k) std::memcpy(hostile.tables[k][0].initials, initials[k], 3);
  hostile.tables[1][1].route = 0xFFFFFFFFu;
  ok &= stream_seeds::WriteSeed("hostile.dat", [&](FILE* file) { return WriteHighScoreFile(file, hostile); });
  for (double fraction : {0.1, 0.5, 0.9, 0.99}) {
    ok &= CutCopy("flags.dat", "cut_" + std::to_string(static_cast<int>(fraction * 100)) + ".dat", fraction);
  }
  DeleteHighScoreTables();
  return ok ? 0 : 1;
}
