// Failures a test arms at named points of a platform layer: the next call at
// a point fails with the armed result, later calls succeed.
#pragma once

#include <map>

#include "platform/win_types.h"

namespace platform {

template <class Point>
class OneShotFaults {
 public:
  void FailNext(Point point, HRESULT result) { pending_[point] = result; }
  void Clear() { pending_.clear(); }
  // Consumes the armed failure: 0 (success) when none is armed.
  HRESULT Take(Point point) {
    const auto found = pending_.find(point);
    if (found == pending_.end()) {
      return 0;
    }
    const HRESULT result = found->second;
    pending_.erase(found);
    return result;
  }

 private:
  std::map<Point, HRESULT> pending_;
};

}  // namespace platform
