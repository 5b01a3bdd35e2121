// The mouse over pushed SDL mouse events: relative axes, the wheel and the
// buttons in their order.
#include "input_device_fixture.h"

namespace dinput_test {
namespace {

// Turns pushed SDL mouse events into action items and checks their values and order. SetUp leaves
// the mouse mapped and acquired, so a test only pushes events and reads them back. App data tells
// the items apart: 1 and 2 for the axes, 3 for the wheel, 10 to 12 for the buttons.
class MouseTest : public InputDeviceTest {
 protected:
  void SetUp() override {
    InputDeviceTest::SetUp();
    mouse_ = Create(GUID_SysMouse);
    Map(mouse_, format_);
  }

  static void PushMotion(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
  }

  static void PushButton(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }

  // The app data of the buttons does not follow their numbers: button 2 has 11 and button 1 has
  // 12, so a mix-up of right and middle shows.
  ActionFormat format_{{{1, 0x82000300}, {2, 0x82000304}, {3, 0x82000308}, {10, 0x8200040C},
                        {11, 0x8200040E}, {12, 0x8200040D}}};
  IDirectInputDevice8A* mouse_ = nullptr;
};

TEST_F(MouseTest, MotionIsReportedAsSignedMovementPerAxis) {
  PushMotion(-5, 0);
  PushMotion(3, 7);
  const Reading reading = ReadAll(mouse_);
  // A zero movement yields no item: the first event gives x alone, the second x and then y. The
  // two x movements stay separate instead of adding up to -2.
  ASSERT_EQ(reading.items.size(), 3u);
  EXPECT_EQ(reading.items[0].uAppData, 1u);
  EXPECT_EQ(static_cast<LONG>(reading.items[0].dwData), -5);
  EXPECT_EQ(reading.items[1].uAppData, 1u);
  EXPECT_EQ(reading.items[2].uAppData, 2u);
  EXPECT_EQ(static_cast<LONG>(reading.items[2].dwData), 7);
}

TEST_F(MouseTest, WheelNotchesAreSystemWheelSteps) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = -2;
  SDL_PushEvent(&event);
  const Reading reading = ReadAll(mouse_);
  ASSERT_EQ(reading.items.size(), 1u);
  EXPECT_EQ(reading.items[0].uAppData, 3u);
  // A notch is 120 units, so -2 notches give -240.
  EXPECT_EQ(static_cast<LONG>(reading.items[0].dwData), -240);
}

TEST_F(MouseTest, ButtonsAreLeftRightMiddle) {
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_RIGHT, true);
  // SDL numbers the middle button 2 and the right one 3, while the device puts right before
  // middle, so the numbers cannot be passed straight through.
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_X1, true);  // not mapped
  PushButton(SDL_BUTTON_LEFT, false);
  const Reading reading = ReadAll(mouse_);
  ASSERT_EQ(reading.items.size(), 4u);
  EXPECT_EQ(reading.items[0].uAppData, 10u);
  EXPECT_EQ(reading.items[1].uAppData, 12u);  // button 1
  EXPECT_EQ(reading.items[2].uAppData, 11u);  // button 2
  EXPECT_EQ(reading.items[3].uAppData, 10u);
  EXPECT_EQ(reading.items[3].dwData & 0x80, 0u);
}

}  // namespace
}  // namespace dinput_test
