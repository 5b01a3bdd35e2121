// The ascending order the effects sort their small tables and their stars
// in: for each position, every later element with a strictly smaller key is
// swapped in, the first one first, until none is left. Equal keys can change
// their order, and the stars' drawing order depends on exactly how.
#pragma once

#include <vector>

// Where each element ends: result[k] is the original index of the element
// that the method leaves at position k.
std::vector<int> SwapAndRetestOrder(std::vector<int> keys);
