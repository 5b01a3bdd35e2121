// The high-score tables, the course records and the completion flags in
// memory and in "highscore.dat", and the bookkeeping at the end of a run.
#pragma once

#include <cstdint>

#include "engine/templates/KTVector.h"
#include "game/shell/HighScoresData.h"

class Hero;

// Start-up: three tables of ten default entries; the table screen's rows.
void CreateHighScoreTables();
void CreateHighScoreRows();
// Shutdown: the tables and the rows.
void DeleteHighScoreTables();

// False when the file exists but is damaged (it is then deleted); the
// records in memory change only when the whole file was read. No file: true.
bool LoadHighScores();
// False when the file could not be replaced; the previous one is kept.
bool SaveHighScores();
void SaveHighScoresOrLogFailure();

// The place a run of `bones` in `seconds` takes in `table`, -1 for none: above
// the first entry with fewer bones, or as many in more time.
int RankRun(const KTVector<KHighScoreEntry>& table, std::uint32_t bones, std::uint32_t seconds);

// The records of a normal run's courses, then the difficulty's flag.
void RecordCourseResults(const Hero& hero, int difficulty);
// The marathon record from the sums of exactly fifteen courses.
void RecordMarathonResult(const Hero& hero, int difficulty);

// The end of a run: records, the file, the play screen taken down and the
// next screen shown. An abandoned run records nothing.
void RecordRunResults(bool abandoned);

// The third initial chosen: the run takes its place in its table, which is
// saved; the table screen follows after the run.
void EnterNewTableEntry(const char* threeInitials);
