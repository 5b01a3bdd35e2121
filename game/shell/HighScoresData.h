// One run in a high-score table and the best result through one course:
// the records "highscore.dat" keeps, per difficulty.
#pragma once

#include <cstdint>

#include "engine/templates/KTVector.h"

inline constexpr int kDifficultyCount = 3;
inline constexpr int kTablePlaces = 10;
// Fifteen courses of the pyramid and, last, the marathon through all of them.
inline constexpr int kCourseRecordCount = 16;
inline constexpr int kMarathonRecord = 15;

// The comparisons stay the base's (all false): a table's order is only ever
// made by inserting at a chosen place.
class KHighScoreEntry : public KTItemBaseClass {
 public:
  KHighScoreEntry();
  // Stamped with today's UTC date; route = (courses & 15) | routeBits.
  KHighScoreEntry(const char* threeInitials, std::uint32_t runBones, std::uint32_t seconds, std::uint32_t routeBits,
                  int courses);
  KHighScoreEntry(const KHighScoreEntry&) = default;
  KHighScoreEntry& operator=(const KHighScoreEntry&) = default;

  // The number of finished courses the route field holds.
  int GetCoursesDone() const { return static_cast<int>(route & 15u); }

  char initials[3];
  std::uint32_t bones = 0;
  std::uint32_t time = 0;
  std::uint32_t day = 0;
  std::uint32_t month = 0;
  std::uint32_t year = 0;
  // Bits 0-3 the courses finished; bit 31 - k the k-th course's exit, 1 = right.
  std::uint32_t route = 0;
};

struct CourseRecord {
  // Milliseconds; 0 = no record yet.
  std::uint32_t time = 0;
  // collected << 16 | available.
  std::uint32_t bones = 0;

  std::uint32_t Collected() const { return bones >> 16; }
  std::uint32_t Available() const { return bones & 0xFFFFu; }
};

// True when a run through a course (or the marathon's sums) beats `record`:
// some bones collected, and more of them, or as many in a strictly lower time.
bool BeatsCourseRecord(const CourseRecord& record, std::uint32_t collected, std::uint32_t time);
