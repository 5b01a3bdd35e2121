// Comparing names the way Windows does, without regard to ASCII case, so
// code outside platform/ needs no POSIX string header for it.
#pragma once

namespace platform {

// Below zero, zero or above zero as `left` sorts before, equal to or after
// `right` with ASCII letters folded to lower case.
inline int CompareIgnoringCase(const char* left, const char* right) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int{c}; };
  for (;; ++left, ++right) {
    const int l = lower(static_cast<unsigned char>(*left));
    const int r = lower(static_cast<unsigned char>(*right));
    if (l != r || l == 0) return l - r;
  }
}

}  // namespace platform
