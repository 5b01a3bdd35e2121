// Gamma ramps and fades, colour blending and the performance counters on an
// injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGGamma.h"
#include "platform/clock.h"
#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using headless::HeadlessEngine;

// The first half builds gamma ramps by fade, by formula or from a file and reads single entries
// back through the fixture, with channels 0, 1 and 2 as red, green and blue. A table then checks
// the integer arithmetic of colour blending. The last part measures named counters on a clock the
// tests move by hand, which makes the averages exact. Counters collect samples only in an engine
// started with them turned on.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

class GammaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(engine.Start().IsError()); }

  // A ramp must exist first, because GetGammaRamp returns null until one has been created or
  // loaded. The index runs from 0 to 255.
  std::uint16_t Entry(int channel, int i) const { return engine.GetGammaRamp(channel)[i]; }

  // Puts the bytes in the test's temporary folder and returns the full path. Binary mode keeps the
  // size exact, which the loader checks.
  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }

  HeadlessEngine engine;
};

// One fade and the expected values of a single ramp entry in all three channels.
struct FadeCase {
  const char* name;
  float amount;
  // Each exclusion names a ramp entry and says whether its red, green and blue values are spared.
  std::vector<KGGammaExclude> exclusions;
  int index;
  std::uint16_t red, green, blue;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class GammaFadeTest : public GammaTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(GammaFadeTest, FadesEveryEntryButTheSparedChannels) {
  const FadeCase& c = GetParam();
  KTVector<KGGammaExclude> exclusions(4);
  for (const KGGammaExclude& e : c.exclusions) exclusions.Add(e);
  // An empty list is passed as a null pointer, so the table covers calls both with and without
  // exclusions.
  ASSERT_FALSE(engine.CreateGammaFade(c.amount, c.exclusions.empty() ? nullptr : &exclusions).IsError());
  EXPECT_EQ(Entry(0, c.index), c.red);
  EXPECT_EQ(Entry(1, c.index), c.green);
  EXPECT_EQ(Entry(2, c.index), c.blue);
}

// An unfaded entry is index * 257, so entry 128 is 32896. Half of 65535 is cut down to 32767. When
// two exclusions name entry 10 the later one replaces the earlier: only blue is spared and keeps
// 10 * 257 = 2570.
INSTANTIATE_TEST_SUITE_P(
    Cases, GammaFadeTest,
    ::testing::Values(FadeCase{"NoFadeIsIdentity", 0.0f, {}, 128, 32896, 32896, 32896},
                      FadeCase{"FullFadeIsBlack", 1.0f, {}, 255, 0, 0, 0},
                      FadeCase{"HalfFade", 0.5f, {}, 255, 32767, 32767, 32767},
                      FadeCase{"KeepRed", 1.0f, {KGGammaExclude(255, true, false, false)}, 255, 65535, 0, 0},
                      FadeCase{"OtherEntriesFade", 1.0f, {KGGammaExclude(255, true, true, true)}, 254, 0, 0, 0},
                      FadeCase{"LastMatchCounts",
                               1.0f,
                               {KGGammaExclude(10, true, true, true), KGGammaExclude(10, false, false, true)},
                               10,
                               0,
                               0,
                               2570}),
    test_support::ByPrintedCase());

TEST_F(GammaTest, AFadeOutOfBoundsKeepsTheRamps) {
  // A valid fade comes first, so the value 32767 shows that the refused calls left the ramps as
  // they were.
  ASSERT_FALSE(engine.CreateGammaFade(0.5f, nullptr).IsError());
  // NaN compares false with both bounds, so checking for below 0 or above 1 is not enough to
  // refuse it.
  for (float amount : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(MessageOf(engine.CreateGammaFade(amount, nullptr)), "Fade Amount Is Out Of Bounds");
    EXPECT_EQ(Entry(0, 255), 32767);
  }
}

TEST_F(GammaTest, NeutralSettingsGiveTheIdentityRamp) {
  const double gamma[3] = {1.0, 1.0, 1.0};
  const int brightness[3] = {0, 0, 0};
  const int contrast[3] = {100, 100, 100};
  ASSERT_FALSE(engine.CreateGammaRamp(gamma, brightness, contrast).IsError());
  // The factor 257 stretches 0 to 255 over the whole 16-bit range, as 255 * 257 = 65535.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(1, i), i * 257);
}

// Converting NaN, infinity or an out-of-range double to an integer is undefined in C++, so the
// clamp has to come before the conversion. Infinity and huge values end at 65535, NaN at 0.
TEST_F(GammaTest, RampValuesClampBeforeTheyBecomeIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Red: a gamma of -0 sends entry 0 to infinity; green: NaN everywhere;
  // blue: brightness far beyond the range.
  const double gamma[3] = {-0.0, nan, 1.0};
  const int brightness[3] = {0, 0, 1000000};
  const int contrast[3] = {100, 100, -300};
  ASSERT_FALSE(engine.CreateGammaRamp(gamma, brightness, contrast).IsError());
  EXPECT_EQ(Entry(0, 0), 65535);
  EXPECT_EQ(Entry(1, 0), 0);
  EXPECT_EQ(Entry(1, 200), 0);
  EXPECT_EQ(Entry(2, 255), 65535);
}

// The file holds three channels one after another, each with 256 values of two bytes, low byte
// first: 1536 bytes in all.
TEST_F(GammaTest, LoadsAThreeChannelFile) {
  std::vector<std::uint8_t> bytes;
  for (int channel = 0; channel < 3; ++channel) {
    for (int i = 0; i < 256; ++i) {
      // Adding the channel number makes the tables differ, so swapped channels would show. The
      // largest value, 25502, still fits in 16 bits.
      const int value = i * 100 + channel;
      bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
  }
  const std::string path = WriteFile("gamma_good.bin", bytes);
  ASSERT_FALSE(engine.LoadGammaRamp(path.c_str()).IsError());
  EXPECT_EQ(Entry(0, 255), 25500);
  // Entry 1 of channel 1 is 1 * 100 + 1 = 101.
  EXPECT_EQ(Entry(1, 1), 101);
  EXPECT_EQ(Entry(2, 200), 20002);
}

TEST_F(GammaTest, RefusesMissingAndWronglySizedFiles) {
  // One byte short of the required 1536.
  const std::string shortFile = WriteFile("gamma_short.bin", std::vector<std::uint8_t>(1535, 0));
  EXPECT_EQ(MessageOf(engine.LoadGammaRamp(shortFile.c_str())), "Gamma Table File Size Is Incorrect");
  const std::string missing = ::testing::TempDir() + "no_such_gamma.bin";
  EXPECT_EQ(MessageOf(engine.LoadGammaRamp(missing.c_str())), "Could Not Open Gamme Table File");
  // No ramp was made before the two failed loads, and neither may leave a partial one.
  EXPECT_EQ(engine.GetGammaRamp(0), nullptr);
}

// The weight is the share of b; at 256 the result is b itself.
struct BlendCase {
  std::uint32_t a, b, weight, expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << std::hex << std::uppercase << "0x" << c.a << " with 0x" << c.b << std::dec << " by " << c.weight;
}

class ColorBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(ColorBlendTest, MixesAllFourBytesDividingBy256) {
  EXPECT_EQ(ColorBlend(GetParam().a, GetParam().b, GetParam().weight), GetParam().expected);
}

// Dividing by 256 loses a little: at weight 128 a top byte of 255 in the first colour gives 255 *
// 127 / 256 = 126 (0x7E), while 255 in the second gives 255 * 128 / 256 = 127 (0x7F). For the same
// reason two equal colours at weight 0 come out one lower per byte.
INSTANTIATE_TEST_SUITE_P(Cases, ColorBlendTest,
                         ::testing::Values(BlendCase{0xFF000000, 0x00FFFFFF, 128, 0x7E7F7F7F},
                                           BlendCase{0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFEFEFEFE},
                                           BlendCase{0x01010101, 0x01010101, 0, 0x00000000},
                                           BlendCase{0x12345678, 0x9ABCDEF0, 256, 0x9ABCDEF0},
                                           BlendCase{0x00000000, 0xFF00FF00, 255, 0xFE00FE00}),
                         test_support::ByPrintedCase());

class PerfCounterTest : public ::testing::Test {
 protected:
  // Passing true turns the counters on.
  void SetUp() override { ASSERT_FALSE(engine.Start(true).IsError()); }

  // The clock moves only between start and end, so the sample is exactly the given number of
  // nanoseconds.
  void Measure(const char* name, std::uint64_t nanoseconds) {
    engine.StartPerfCount(name);
    clock.Advance(nanoseconds);
    engine.EndPerfCount(name);
  }

  // The order of these members matters: the clock must exist before the scope that refers to it,
  // and members are destroyed in reverse, so the engine goes first and the clock last.
  platform::ManualClock clock{1000000000ull, 0};
  platform::ScopedClock scoped{clock};
  HeadlessEngine engine;
};

TEST_F(PerfCounterTest, AveragesTheWindowInMilliseconds) {
  Measure("frame", 2000000);
  Measure("frame", 4000000);
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("frame"), 3.0);
  // Counter names are case sensitive, and a name without samples averages 0.
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("Frame"), 0.0);
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("never"), 0.0);
}

TEST_F(PerfCounterTest, TheWindowHoldsAtMostOneSecond) {
  Measure("blit", 600000000);
  Measure("blit", 600000000);
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("blit"), 600.0);
  // At 1.5 seconds this sample is longer than the window, yet it is kept as the only one, so the
  // average is 1500 and not a mix with the older values.
  Measure("blit", 1500000000);
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("blit"), 1500.0);
}

TEST_F(PerfCounterTest, TheWindowHoldsAtMostAThousandSamples) {
  for (int i = 0; i < 1000; ++i) Measure("tick", 1);
  // The 1001st sample pushes out one of the first thousand, leaving (999 * 1 + 1001) / 1000 = 2
  // nanoseconds. The factor 1e6 turns milliseconds back into nanoseconds.
  Measure("tick", 1001);
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("tick") * 1e6, 2.0);
}

TEST_F(PerfCounterTest, AClockThatWentBackGivesNoSample) {
  Measure("step", 5000000);
  engine.StartPerfCount("step");
  platform::ManualClock earlier(1000, 0);
  // From here on the engine reads a clock that stands before the recorded start. An unsigned
  // difference would be huge, so the measurement is dropped and the average stays 5.
  platform::ScopedClock rewound(earlier);
  engine.EndPerfCount("step");
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("step"), 5.0);
}

TEST_F(PerfCounterTest, ResetEmptiesEveryCounter) {
  Measure("a", 1000000);
  engine.ResetPerformanceCounters();
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("a"), 0.0);
}

// Builds its own clock and engine because the fixture starts with the counters on.
TEST(PerfCounterDisabledTest, EveryCallDoesNothing) {
  platform::ManualClock clock(1000000000ull, 0);
  platform::ScopedClock scoped(clock);
  HeadlessEngine engine;
  ASSERT_FALSE(engine.Start(false).IsError());
  engine.StartPerfCount("frame");
  clock.Advance(2000000);
  engine.EndPerfCount("frame");
  EXPECT_DOUBLE_EQ(engine.GetPerformanceCounterAvg("frame"), 0.0);
}

}  // namespace
