// The records benchmark's goals: each benchmark of the program, also those
// in its other source files, names the goal it is judged against.
#pragma once

// Registered before main runs, for example from a static initialiser.
void RegisterRecordsGoal(const char* benchmarkName, const char* label, double goalMilliseconds);
