/*
 * Builds a finished run's table entry, stamped with the UTC date, and decides whether a result
 * replaces a course record.
 */
#include "game/shell/HighScoresData.h"

#include <cstring>

#include "platform/clock.h"

KHighScoreEntry::KHighScoreEntry() { std::memcpy(initials, "AAA", 3); }

KHighScoreEntry::KHighScoreEntry(const char* threeInitials, std::uint32_t runBones, std::uint32_t seconds,
                                 std::uint32_t routeBits, int courses)
    : bones(runBones), time(seconds), route((static_cast<std::uint32_t>(courses) & 15u) | routeBits) {
  std::memcpy(initials, threeInitials, 3);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  day = now.wDay;
  month = now.wMonth;
  year = now.wYear;
}

bool BeatsCourseRecord(const CourseRecord& record, std::uint32_t collected, std::uint32_t time) {
  if (collected == 0) return false;
  // An empty record holds zero bones, so a run with one bone beats it on count and its zero time
  // is never compared.
  if (collected != record.Collected()) return collected > record.Collected();
  return time < record.time;
}
