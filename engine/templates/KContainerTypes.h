// Choices shared by the containers: how a vector keeps its order and whether
// a pointer container owns (and so deletes) what it holds.
#pragma once

enum VectorSortType : int {
  VectorSortNone = 0,
  VectorSortAscending = 1,
  VectorSortDescending = 2,
};

// Any value other than 1 and 2 means "not owned".
enum DefaultDeleteType : int {
  DefaultDeleteNone = 0,
  DefaultDeleteObject = 1,
  DefaultDeleteArray = 2,
};
