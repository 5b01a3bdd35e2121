// The program's registered resources: strings, icons and accelerator tables.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_entry.h"

namespace {

// A null name yields the handle of the running program itself, the instance that the registered
// resources are looked up under.
const HINSTANCE kProgram = GetModuleHandleA(nullptr);

// The pixels are zero-filled at four bytes each, so a 32 x 32 picture carries 4096 bytes.
platform::IconPicture Picture(int width, int height) {
  return platform::IconPicture{width, height,
                               std::vector<std::uint8_t>(static_cast<std::size_t>(width) *
                                                         static_cast<std::size_t>(height) * 4)};
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ProgramResources resources;
    resources.strings = {{103, "Windhound"}, {109, "WINDHOUND"}};
    resources.icons[107] = Picture(32, 32);
    // The loader captures the fixture and counts its calls, which lets a test see when the picture
    // is really made.
    resources.icons[108] = platform::IconLoader([this] {
      ++smallIconLoads_;
      return std::optional(Picture(16, 16));
    });
    // At four bytes a pixel a 4 x 4 picture needs 64 bytes. With only 10 it serves as the
    // malformed icon.
    resources.icons[110] = platform::IconPicture{4, 4, std::vector<std::uint8_t>(10)};
    resources.acceleratorTables[109] = {{FALT, '?', 104}};
    platform::RegisterProgramResources(std::move(resources));
  }

  // Registering an empty table replaces the one from SetUp, so the loader holding a pointer to
  // this fixture is no longer registered once the fixture is gone.
  void TearDown() override { platform::RegisterProgramResources({}); }

  int smallIconLoads_ = 0;
};

TEST_F(ResourcesTest, LoadsStringsIntoTheBufferGiven) {
  struct Case {
    UINT id;
    int bufferSize;
    const char* expected;
  };
  // The buffer size includes the terminator: "Windhound" has 9 characters and just fits in 10, a
  // size of 5 leaves "Wind", and a size of 1 leaves only the terminator. Identifier 104 has no
  // string and gives an empty one.
  const Case cases[] = {
      {103, 100, "Windhound"},
      {109, 100, "WINDHOUND"},
      {103, 10, "Windhound"},
      {103, 5, "Wind"},
      {103, 1, ""},
      {104, 100, ""},
  };
  for (const Case& c : cases) {
    // The buffer starts full of '#', so a missing terminator would show up as trailing characters
    // in the comparison.
    std::string buffer(100, '#');
    const int length = LoadStringA(kProgram, c.id, buffer.data(), c.bufferSize);
    EXPECT_STREQ(buffer.c_str(), c.expected) << c.id << " into " << c.bufferSize;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)))
        << c.id << " into " << c.bufferSize;
  }
}

// With a size of 0 there is no room even for a terminator, so nothing may be written. A null
// buffer is refused whatever size is claimed.
TEST_F(ResourcesTest, EmptyBufferIsLeftAlone) {
  char buffer[] = "untouched";
  EXPECT_EQ(LoadStringA(kProgram, 103, buffer, 0), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(LoadStringA(kProgram, 103, nullptr, 100), 0);
}

TEST_F(ResourcesTest, IconsComeFromPicturesOrAnOnceCalledLoader) {
  const HICON large = LoadIconA(kProgram, MAKEINTRESOURCEA(107));
  const HICON small = LoadIconA(kProgram, MAKEINTRESOURCEA(108));
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(platform::IconPictureOf(large), nullptr);
  EXPECT_EQ(platform::IconPictureOf(large)->width, 32);
  // Loading the icon must not run the loader. The first request for the picture does, and the
  // second reuses its result, so the count stops at 1.
  EXPECT_EQ(smallIconLoads_, 0);
  ASSERT_NE(platform::IconPictureOf(small), nullptr);
  EXPECT_EQ(platform::IconPictureOf(small)->height, 16);
  EXPECT_EQ(smallIconLoads_, 1);
}

// An unregistered identifier gives no handle at all, while a malformed picture and a stock icon
// both give a handle without a picture. Callers therefore have to check the handle and the picture
// separately.
TEST_F(ResourcesTest, IconsWithoutAUsablePicture) {
  EXPECT_EQ(LoadIconA(kProgram, MAKEINTRESOURCEA(111)), nullptr);
  const HICON malformed = LoadIconA(kProgram, MAKEINTRESOURCEA(110));
  ASSERT_NE(malformed, nullptr);
  EXPECT_EQ(platform::IconPictureOf(malformed), nullptr);
  const HICON stock = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(platform::IconPictureOf(stock), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // Identifier 107 names an icon here, and an icon is not found when a cursor is asked for.
  EXPECT_EQ(LoadCursorA(kProgram, MAKEINTRESOURCEA(107)), nullptr);
}

TEST_F(ResourcesTest, HandlesNameTheResourceOfTheTableRegisteredLater) {
  const HICON icon = LoadIconA(kProgram, MAKEINTRESOURCEA(107));
  platform::ProgramResources replacement;
  replacement.icons[107] = Picture(48, 48);
  platform::RegisterProgramResources(std::move(replacement));
  // The handle was obtained from the first table, yet it leads to the 48-wide picture of the
  // second.
  ASSERT_NE(platform::IconPictureOf(icon), nullptr);
  EXPECT_EQ(platform::IconPictureOf(icon)->width, 48);
  // The replacement has no accelerator tables, so 109 is gone: registering replaces the whole set
  // and does not merge.
  EXPECT_EQ(LoadAcceleratorsA(kProgram, MAKEINTRESOURCEA(109)), nullptr);
}

}  // namespace
