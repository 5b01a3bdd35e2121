// The layout of "highscore.dat": a version word, then one block-symbol
// Huffman stream of the thirty table entries, the course records and the
// completion flags, little-endian throughout.
#pragma once

#include <cstdint>
#include <cstdio>

#include "game/shell/HighScoresData.h"

inline constexpr std::uint32_t kHighScoreVersion = 0x00010000;
inline constexpr std::size_t kEntryImageSize = 28;
inline constexpr std::size_t kCourseRecordsImageSize = kDifficultyCount * kCourseRecordCount * 8;

// Everything the file holds.
struct HighScoreRecords {
  KHighScoreEntry tables[kDifficultyCount][kTablePlaces];
  CourseRecord courses[kDifficultyCount][kCourseRecordCount];
  bool completed[kDifficultyCount] = {};
};

// The bytes the initials entry can produce: A-Z, 0-9 and the blank.
bool IsInitialsCharacter(char c);

// Writes the version word and the stream; false when either failed.
bool WriteHighScoreFile(FILE* file, const HighScoreRecords& records);

// Reads a whole file into `records`, which stay untouched unless the version
// is right and the whole stream decodes. Initials bytes the entry cannot
// produce come back as blanks.
bool ReadHighScoreFile(FILE* file, HighScoreRecords& records);
