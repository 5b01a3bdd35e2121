// The course levels as tile maps: one climb per course (slabs with gaps,
// ledges, slopes and wind runs between the ground and the summit), and the
// three difficulties' markers for enemies, critters and bones.
#pragma once

#include <vector>

#include "content/course_art.h"

namespace content {

struct LevelPlan {
    int levelId = 0;
    int tileSetId = 0;
    int tileCount = 0;
    std::vector<LayerPlan> layers;  // 0 markers, 1 primary, then the backgrounds
};

LevelPlan planCourseLevel(int course, int difficulty, const CourseArt& art);
LevelPlan planFrontEndLevel(int tileCount);

}  // namespace content
