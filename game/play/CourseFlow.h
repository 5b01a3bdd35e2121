// A run's climb through the courses: its start, the move from one course to
// the next along the pyramid route (or through all fifteen in the
// marathon), the entry into a course and the end after the last one.
#pragma once

struct CourseStep {
  int courseIndex;
  int courseRow;
};

// The course after leaving `index` of row `row` (1 to 5) at the right side
// (step +1) or the left (any other step); all fifteen in index order in
// the marathon. An index of 15 or more ends the run.
CourseStep NextCourse(int index, int row, int step, bool marathon);

// The index of the k-th course (0 the first) of a pyramid run whose route
// bits say, bit 31 - k, at which side each course was left (1 the right).
int RouteCourseIndex(unsigned int routeBits, int k);

// The back-buffer colour of a course by its layer-0 tile set.
unsigned int CourseBackColor(int tileSetId);

// Step 0 starts a run at `Game.CourseIndex`; +1 and -1 leave the current
// course at the right or left side. False after a fatal failure, reported.
bool StartCourse(int step);
