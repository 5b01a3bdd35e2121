// The fifteen courses by course index: their display names and the names of
// their level and tile-set files. The course index is also the engine id of
// the course's level and tile set.
#pragma once

inline constexpr int kCourseCount = 15;

extern const char* const CourseNames[kCourseCount];
extern const char* const LevelNames[kCourseCount];
