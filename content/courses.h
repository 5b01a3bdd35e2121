// The fifteen courses' pictures: the ending's 300 x 200 course views and
// the small route-map icons cut from them.
#pragma once

#include "content/canvas.h"

namespace content {

constexpr int kCourseCount = 15;

Canvas paintCourseView(int course);
void paintCourseIcon(Canvas& canvas, int course, int x, int y);

}  // namespace content
