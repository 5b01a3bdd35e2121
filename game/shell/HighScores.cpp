/*
 * Keeps the score tables, course records and completion flags in Game and moves them to and from
 * the file as one HighScoreRecords value. Loading and saving first require complete tables, so
 * CreateHighScoreTables must come before both. RankRun finds a run's place, and EnterNewTableEntry
 * uses the stored index to insert the run, save, and mark the table screen as following a run.
 */
#include "game/shell/HighScores.h"

#include "game/shell/AtomicFile.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTableRow.h"
#include "game/shell/HighScoresFile.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kFileName = "highscore.dat";
constexpr int kTableGrowBy = 10;

// RecordsInMemory and TakeRecords index ten places per table without checking, so this has to hold
// before either is called.
bool TablesComplete() {
  for (const KTVector<KHighScoreEntry>* table : Game.HighScoreTables) {
    if (table == nullptr || table->NumItems() != kTablePlaces) return false;
  }
  return true;
}

HighScoreRecords RecordsInMemory() {
  HighScoreRecords records;
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int place = 0; place < kTablePlaces; ++place) records.tables[d][place] = (*Game.HighScoreTables[d])[place];
    for (int n = 0; n < kCourseRecordCount; ++n) records.courses[d][n] = Game.CourseRecords[d][n];
    records.completed[d] = Game.CompletionFlags[d];
  }
  return records;
}

void TakeRecords(const HighScoreRecords& records) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    for (int place = 0; place < kTablePlaces; ++place) (*Game.HighScoreTables[d])[place] = records.tables[d][place];
    for (int n = 0; n < kCourseRecordCount; ++n) Game.CourseRecords[d][n] = records.courses[d][n];
    Game.CompletionFlags[d] = records.completed[d];
  }
}

}  // namespace

// Overwrites the pointers without freeing them, so it must not run again before
// DeleteHighScoreTables.
void CreateHighScoreTables() {
  for (auto*& table : Game.HighScoreTables) {
    table = new KTVector<KHighScoreEntry>(kTableGrowBy, VectorSortNone);
    for (int place = 0; place < kTablePlaces; ++place) table->Add(KHighScoreEntry());
  }
}

// The rows create their text areas at once, so the engine and the small font must be ready.
void CreateHighScoreRows() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    Game.HighScoreRows[d] = new KTVectorP<KHighScoreRow*>(kTableGrowBy, DefaultDeleteObject, VectorSortNone);
    Game.LatestRunRows[d] = new KHighScoreRow(-1);
    for (int place = 0; place < kTablePlaces; ++place) Game.HighScoreRows[d]->Add(new KHighScoreRow(place));
  }
}

void DeleteHighScoreTables() {
  for (int d = 0; d < kDifficultyCount; ++d) {
    delete Game.HighScoreTables[d];
    Game.HighScoreTables[d] = nullptr;
    delete Game.HighScoreRows[d];
    Game.HighScoreRows[d] = nullptr;
    delete Game.LatestRunRows[d];
    Game.LatestRunRows[d] = nullptr;
  }
}

bool LoadHighScores() {
  if (!TablesComplete()) return false;
  FILE* file = platform::OpenFile(kFileName, "rb");
  if (file == nullptr) return true;
  // Reading goes into a local copy, so a file that fails halfway leaves the records in Game
  // untouched.
  HighScoreRecords records;
  const bool read = ReadHighScoreFile(file, records);
  // Closed before the removal below, since some platforms refuse to delete an open file.
  std::fclose(file);
  if (!read) {
    platform::RemoveFile(kFileName);
    return false;
  }
  TakeRecords(records);
  return true;
}

bool SaveHighScores() {
  if (!TablesComplete()) return false;
  const HighScoreRecords records = RecordsInMemory();
  return WriteFileAtomically(kFileName, [&](FILE* file) { return WriteHighScoreFile(file, records); });
}

void SaveHighScoresOrLogFailure() {
  if (!SaveHighScores()) WriteLog("Failed to Update High Scores File: Keeping Previous File");
}

// Relies on the table being ordered best first. Against an entry of 500 bones in 60 seconds, 500
// in 59 takes its place, while 500 in 60 goes on to the next, so an equal earlier run stays ahead.
int RankRun(const KTVector<KHighScoreEntry>& table, std::uint32_t bones, std::uint32_t seconds) {
  for (int place = 0; place < table.NumItems(); ++place) {
    const KHighScoreEntry& entry = table[place];
    if (bones > entry.bones || (bones == entry.bones && seconds < entry.time)) return place;
  }
  return -1;
}

// Reads exactly three characters, so no terminator is needed. Underscore and backquote are stored
// as blanks.
void EnterNewTableEntry(const char* threeInitials) {
  char initials[3];
  for (int i = 0; i < 3; ++i) {
    const char c = threeInitials[i];
    initials[i] = c == '_' || c == '`' ? ' ' : c;
  }
  KTVector<KHighScoreEntry>* table = Game.HighScoreTables[Game.Difficulty];
  if (table != nullptr && Game.NewEntryIndex >= 0 && Game.NewEntryIndex < kTablePlaces) {
    // Dropping the last entry before inserting keeps the table at ten, which TablesComplete
    // demands for the save below. For index 9 the new entry simply replaces the last one.
    table->Remove(kTablePlaces - 1);
    table->Insert(KHighScoreEntry(initials, static_cast<std::uint32_t>(Game.RunBones),
                                  static_cast<std::uint32_t>(Game.RunSeconds), Game.RunRoute, Game.RunCoursesDone),
                  Game.NewEntryIndex);
  }
  // Runs even when no entry was inserted; a failed save is logged and the table screen still
  // follows.
  SaveHighScoresOrLogFailure();
  Game.TableAfterRun = true;
}
