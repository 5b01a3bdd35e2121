// Names of parameterised test cases, made from what the case means so that a
// failure label says which case failed and stays the same from build to
// build.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

// A readable text as a test-name part: its letters and digits, each word
// starting with a capital, a minus sign spelt out ("left shift" ->
// "LeftShift", "-250" -> "Minus250").
inline std::string CaseName(std::string_view text) {
  std::string name;
  bool wordStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0) {
      name += "Minus";
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = false;
  }
  return name.empty() ? "Empty" : name;
}

// The name generator of suites whose cases print their meaning (a PrintTo
// beside the case type, which also labels the case in test listings).
struct ByPrintedCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(::testing::PrintToString(info.param));
  }
};

}  // namespace test_support
