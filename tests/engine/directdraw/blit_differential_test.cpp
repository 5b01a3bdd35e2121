// Thousands of random blits drawn by both implementations into guarded
// buffers. The reference must write only the clipped rectangle and show
// there what the unclipped blit shows; the packed form, reached through the
// public entry, must produce the same bytes everywhere, guards included.
// Source rectangles get buffers of exactly their size, so that AddressSanitizer
// reports any read beyond them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "blit_test_support.h"
#include "engine/directdraw/BlitPixels32.h"

namespace {

using blitter::BlitRequest;

constexpr int kCalls = 4000;
constexpr int32_t kMargin = 4;       // canvas pixels around the destination rectangle
constexpr std::size_t kGuard = 32;   // bytes before and after the canvas

class Random {
 public:
  int32_t Between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(engine_);
  }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  uint32_t Word() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_{20240610};
};

// Rows of `rowBytes` bytes `|pitch|` apart in an allocation that holds them
// and `lead` bytes before them; `top` is where the first row starts.
struct RowBuffer {
  std::vector<std::byte> bytes;
  std::byte* top = nullptr;
  int32_t pitch = 0;
};

RowBuffer MakeRows(Random& random, int32_t rows, int32_t rowBytes, std::size_t lead,
                   std::size_t trail) {
  RowBuffer buffer;
  const int32_t magnitude = rowBytes + random.Between(0, 9);
  buffer.pitch = random.Chance(30) ? -magnitude : magnitude;
  buffer.bytes.resize(lead + static_cast<std::size_t>(rows - 1) * magnitude + rowBytes + trail);
  for (std::byte& b : buffer.bytes) b = static_cast<std::byte>(random.Word());
  const std::size_t firstRow = buffer.pitch > 0 ? 0 : static_cast<std::size_t>(rows - 1) * magnitude;
  buffer.top = buffer.bytes.data() + lead + firstRow;
  return buffer;
}

uint32_t RandomSourcePixel(Random& random) {
  if (random.Chance(25)) return 0;
  const uint32_t colour = random.Word() & 0x00FFFFFF;
  switch (random.Between(0, 3)) {
    case 0: return colour;
    case 1: return 0xFF000000 | colour;
    case 2: return 0xFF000000;
    default: return random.Word();
  }
}

// Any value in the upper bytes, the switch itself in the low byte.
uint32_t SwitchWord(Random& random, bool on) {
  return (random.Word() & 0xFFFFFF00) | (on ? 1u : 0u);
}

int32_t RandomSize(Random& random, int32_t small, int32_t large) {
  return random.Chance(75) ? random.Between(1, small) : random.Between(small + 1, large);
}

class DifferentialTest : public testing::Test {
 protected:
  struct Call {
    BlitRequest request;
    RowBuffer source;
    RowBuffer canvas;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t originX = 0;  // canvas position of destination pixel (0, 0)
    int32_t originY = 0;
  };

  Call RandomCall() {
    Call call;
    BlitRequest& r = call.request;
    r.width = RandomSize(random_, 17, 300);
    r.height = RandomSize(random_, 9, 40);

    r.sourceX = random_.Between(-20, 20);
    r.sourceY = random_.Between(-20, 20);
    call.source = MakeRows(random_, r.height, 4 * r.width, random_.Between(0, 7), 0);
    for (int32_t y = 0; y < r.height; ++y) {
      for (int32_t x = 0; x < r.width; ++x) {
        const uint32_t pixel = RandomSourcePixel(random_);
        std::memcpy(call.source.top + static_cast<std::ptrdiff_t>(y) * call.source.pitch + 4 * x,
                    &pixel, 4);
      }
    }
    r.source = call.source.top - static_cast<std::ptrdiff_t>(r.sourceY) * call.source.pitch -
               4 * static_cast<std::ptrdiff_t>(r.sourceX);
    r.sourcePitch = call.source.pitch;

    r.destinationX = random_.Between(-6, 6);
    r.destinationY = random_.Between(-6, 6);
    call.canvasWidth = r.width + 2 * kMargin;
    call.canvasHeight = r.height + 2 * kMargin;
    call.originX = kMargin - r.destinationX;
    call.originY = kMargin - r.destinationY;
    call.canvas = MakeRows(random_, call.canvasHeight, 4 * call.canvasWidth, kGuard, kGuard);
    r.destination = call.canvas.top + static_cast<std::ptrdiff_t>(call.originY) * call.canvas.pitch +
                    4 * static_cast<std::ptrdiff_t>(call.originX);
    r.destinationPitch = call.canvas.pitch;

    if (random_.Chance(80)) ChooseClip(r);
    r.horizontalMirror = random_.Chance(50);
    r.verticalMirror = random_.Chance(50);
    r.colourKey = random_.Chance(50);
    r.perPixelAlpha = random_.Chance(40);
    r.translucency = random_.Chance(50) ? 0 : static_cast<uint32_t>(random_.Between(1, 255));
    r.fillColour = random_.Chance(50) ? 0 : (random_.Word() & 0x00FFFFFF) | 1;
    return call;
  }

  // Edges from a few pixels outside the rectangle to a few inside it, so
  // every edge is sometimes cut, sometimes not, sometimes missed entirely.
  void ChooseClip(BlitRequest& r) {
    const auto edge = [&](int32_t start, int32_t size) {
      return start + random_.Between(-kMargin, size + kMargin - 1);
    };
    int32_t left = edge(r.destinationX, r.width), right = edge(r.destinationX, r.width);
    int32_t top = edge(r.destinationY, r.height), bottom = edge(r.destinationY, r.height);
    r.clipLeft = std::min(left, right);
    r.clipRight = std::max(left, right);
    r.clipTop = std::min(top, bottom);
    r.clipBottom = std::max(top, bottom);
  }

  // The same request drawing into a copy of the canvas.
  static BlitRequest OnCopy(const Call& call, std::vector<std::byte>& copy) {
    BlitRequest request = call.request;
    request.destination = copy.data() + (call.request.destination - call.canvas.bytes.data());
    return request;
  }

  static bool IsInClippedRectangle(const BlitRequest& r, int32_t x, int32_t y) {
    const bool inRectangle = x >= r.destinationX && x < r.destinationX + r.width &&
                             y >= r.destinationY && y < r.destinationY + r.height;
    const bool inClip = r.clipRight == 0 || (x >= r.clipLeft && x <= r.clipRight &&
                                             y >= r.clipTop && y <= r.clipBottom);
    return inRectangle && inClip;
  }

  // The bytes the reference must leave: the unclipped drawing inside the
  // clipped rectangle, the original bytes everywhere else.
  static std::vector<std::byte> ExpectedCanvas(const Call& call) {
    std::vector<std::byte> unclippedBytes = call.canvas.bytes;
    BlitRequest unclipped = OnCopy(call, unclippedBytes);
    unclipped.clipRight = 0;
    blitter::BlitPixels32Reference(unclipped);

    std::vector<std::byte> expected = call.canvas.bytes;
    for (int32_t y = -call.originY; y < call.canvasHeight - call.originY; ++y) {
      for (int32_t x = -call.originX; x < call.canvasWidth - call.originX; ++x) {
        if (!IsInClippedRectangle(call.request, x, y)) continue;
        const std::ptrdiff_t offset = blitter::PixelAddress(call.request.destination,
                                                            call.request.destinationPitch, x, y) -
                                      call.canvas.bytes.data();
        std::memcpy(expected.data() + offset, unclippedBytes.data() + offset, 4);
      }
    }
    return expected;
  }

  static void DrawThroughPublicEntry(Random& random, const BlitRequest& r) {
    BlitPixels32(r.destination, r.destinationPitch, r.destinationX, r.destinationY, r.clipLeft,
                 r.clipTop, r.clipRight, r.clipBottom, r.source, r.sourcePitch, r.sourceX,
                 r.sourceY, r.width, r.height, SwitchWord(random, r.horizontalMirror),
                 SwitchWord(random, r.verticalMirror), SwitchWord(random, r.colourKey),
                 r.translucency, SwitchWord(random, r.perPixelAlpha), r.fillColour);
  }

  static std::string Describe(int index, const BlitRequest& r) {
    std::ostringstream text;
    text << "call " << index << ": at " << r.destinationX << "," << r.destinationY << " size "
         << r.width << "x" << r.height << " clip " << r.clipLeft << "," << r.clipTop << "-"
         << r.clipRight << "," << r.clipBottom << " pitches " << r.destinationPitch << ","
         << r.sourcePitch << " mirrors " << r.horizontalMirror << r.verticalMirror << " key "
         << r.colourKey << " alpha " << r.perPixelAlpha << " translucency " << r.translucency
         << " fill " << std::hex << r.fillColour;
    return text.str();
  }

  Random random_;
};

TEST_F(DifferentialTest, BothImplementationsDrawTheSameBytesWithinTheClip) {
  for (int index = 0; index < kCalls; ++index) {
    Call call = RandomCall();
    const std::vector<std::byte> expected = ExpectedCanvas(call);
    std::vector<std::byte> packedBytes = call.canvas.bytes;
    const BlitRequest packed = OnCopy(call, packedBytes);

    blitter::BlitPixels32Reference(call.request);
    ASSERT_TRUE(call.canvas.bytes == expected) << "reference, " << Describe(index, call.request);
    DrawThroughPublicEntry(random_, packed);
    ASSERT_TRUE(packedBytes == expected) << "packed, " << Describe(index, call.request);
  }
}

}  // namespace
