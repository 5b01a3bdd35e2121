/*
 * Holds two parallel name tables that must keep the same order: index 9 is the course Route 12,
 * and its level file is StageJ.
 */
#include "game/play/CourseTable.h"

const char* const CourseNames[kCourseCount] = {
    "Hometown",   "Tropic Isle", "Castle Hill", "Mist Canyon", "Dracuvania",
    "Snow Peak",  "Lava Chasm",  "Blimpyard",   "Sky Battle",  "Route 12",
    "Air Garden", "Sunset Ruin", "Storm Surge", "Nova Hound",  "Aqua Park",
};

const char* const LevelNames[kCourseCount] = {
    "StageA", "StageB", "StageC", "StageD", "StageE", "StageF", "StageG", "StageH",
    "StageI", "StageJ", "StageK", "StageL", "StageM", "StageN", "StageO",
};
