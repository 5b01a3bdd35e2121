#include "game/effects/SwapAndRetest.h"

#include <map>
#include <numeric>
#include <set>
#include <utility>

namespace {

// The positions still unsettled, by key, so that the first smaller key
// after a position is found without walking the whole rest.
class PositionsByKey {
 public:
  explicit PositionsByKey(const std::vector<int>& keys) {
    for (int k = 0; k < static_cast<int>(keys.size()); ++k) positions_[keys[k]].insert(k);
  }

  void Add(int key, int position) { positions_[key].insert(position); }
  void Remove(int key, int position) { positions_[key].erase(position); }

  // The first position after `after` holding a key below `key`, or -1.
  int FirstSmaller(int key, int after) const {
    int found = -1;
    for (auto it = positions_.begin(); it != positions_.end() && it->first < key; ++it) {
      const auto next = it->second.upper_bound(after);
      if (next != it->second.end() && (found < 0 || *next < found)) found = *next;
    }
    return found;
  }

 private:
  std::map<int, std::set<int>> positions_;
};

}  // namespace

// A swap puts the larger key behind every element between, none of which is
// smaller than the new key, so the search goes on after the swapped place.
std::vector<int> SwapAndRetestOrder(std::vector<int> keys) {
  std::vector<int> origin(keys.size());
  std::iota(origin.begin(), origin.end(), 0);
  PositionsByKey unsettled(keys);
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    unsettled.Remove(keys[i], i);
    for (int j = unsettled.FirstSmaller(keys[i], i); j >= 0; j = unsettled.FirstSmaller(keys[i], j)) {
      unsettled.Remove(keys[j], j);
      unsettled.Add(keys[i], j);
      std::swap(keys[i], keys[j]);
      std::swap(origin[i], origin[j]);
    }
  }
  return origin;
}
