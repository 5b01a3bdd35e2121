// Internal to the platform: how every file call splits a name into its
// components and matches them, shared by the mapped and the link-safe calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsSeparator(char c);

// '\' and '/' both separate; repeated separators count as one.
std::vector<std::string> SplitComponents(std::string_view path);

// ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
