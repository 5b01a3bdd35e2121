// The generated courses as the benchmarks draw them: every course's tile set
// under the course's index and its Normal level, wrapping off and the marker
// layer hidden, as the game shows them.
#pragma once

#include <string>

#include "content/course_rules.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"

namespace bench_courses {

// The first load that failed, with the file it was of in `failed`.
inline KGError LoadNormalCourses(KGraphicsEngine* engine, const std::string& data, std::string* failed) {
  namespace cr = content::course;
  for (int k = 0; k < cr::kCourseCount; ++k) {
    *failed = cr::tileSetPath(k);
    KGError error = engine->LoadTileSet((data + "/" + cr::tileSetPath(k)).c_str(), k);
    if (error.IsError()) return error;
    *failed = cr::levelPath(1, k);
    error = engine->LoadLevel((data + "/" + cr::levelPath(1, k)).c_str(), k);
    if (error.IsError()) return error;
    KGLevel* level = engine->GetLevel(k);
    level->SetWrapping(false, false);
    level->GetLayer(cr::kMarkerLayer)->SetVisibility(false);
  }
  return KGError();
}

}  // namespace bench_courses
