/*
 * Checks string searches and a bounded append against short literals, comparing returned pointers
 * with positions in the text itself.
 */
#include "platform/shell_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShellStringsTest, SpanAndCharacterSearches) {
  EXPECT_EQ(StrSpnA(" \t \tx ", " \t"), 4);
  EXPECT_EQ(StrSpnA("", " \t"), 0);
  const char* path = "/opt/game/uninstall";
  EXPECT_EQ(StrChrA(path, '/'), path);
  EXPECT_EQ(StrChrA(path, 'x'), nullptr);
  // The slashes stand at offsets 0, 4 and 9. The end pointer is exclusive: ending at path + 9
  // skips that slash and finds the one at 4, and ending at path leaves nothing to search.
  EXPECT_EQ(StrRChrA(path, nullptr, '/'), path + 9);
  EXPECT_EQ(StrRChrA(path, path + 9, '/'), path + 4);
  EXPECT_EQ(StrRChrA(path, path, '/'), nullptr);
}

TEST(ShellStringsTest, NCatLimitCountsAppendedCharactersWithoutTheTerminator) {
  struct Case {
    const char* back;
    int limit;
    const char* expected;
  };
  const Case cases[] = {{"abcdef", 3, "Go: abc"}, {"ab", 3, "Go: ab"}, {"abc", 0, "Go: "}, {"", 5, "Go: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.back) + " limit " + std::to_string(c.limit));
    char buffer[16] = "Go: ";
    EXPECT_EQ(StrNCatA(buffer, c.back, c.limit), buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
}

}  // namespace
