// The keyboard over pushed SDL key events: its action map, what it reports,
// its buffer, and acquisition across focus changes.
#include "input_device_fixture.h"

namespace dinput_test {
namespace {

// Pushes SDL key events and checks which of them come back as action items, with what data and in
// which order. The same mapped keys serve throughout, and each test decides when the map is built,
// set and acquired, because much of the behaviour depends on that state. Focus changes take the
// acquisition away, after which the device must be acquired again. Press and release are told
// apart by bit 0x80 of the item's data.
constexpr DWORD kKeyZ = 0x8100042C;
constexpr DWORD kKeySpace = 0x81000439;

class KeyboardTest : public InputDeviceTest {
 protected:
  void SetUp() override {
    // The base comes first, as Create needs its window and input object.
    InputDeviceTest::SetUp();
    keyboard_ = Create(GUID_SysKeyboard);
  }

  // Two known keys and one semantic without a key. Z carries app data 0, which shows that zero is
  // an ordinary value and not a sign of a missing action.
  ActionFormat format_{{{0, kKeyZ}, {7, kKeySpace}, {9, 0}}};
  IDirectInputDevice8A* keyboard_ = nullptr;
};

TEST_F(KeyboardTest, BuildMapsKnownSemanticsToTheirKeys) {
  ASSERT_EQ(keyboard_->BuildActionMap(format_.get(), nullptr, DIDBAM_HWDEFAULTS), DI_OK);
  // The scan code sits above the type byte: Z is 0x2C and a button is 0x04, giving 0x2C04.
  EXPECT_EQ(format_[0].dwObjID, 0x2C04u);
  EXPECT_EQ(format_[0].dwHow, DIAH_HWDEFAULT);
  EXPECT_TRUE(format_[0].guidInstance == GUID_SysKeyboard);
  EXPECT_EQ(format_[1].dwObjID, 0x3904u);
  EXPECT_EQ(format_[2].dwHow, DIAH_UNMAPPED);
  EXPECT_TRUE(format_[2].guidInstance == GUID{});
}

// Building and setting both check dwSize, and a mismatch gives the same result as a null format.
TEST_F(KeyboardTest, FormatsOfAnotherSizeAreRefused) {
  format_.get()->dwSize = 0x148 + 1;
  EXPECT_EQ(keyboard_->BuildActionMap(format_.get(), nullptr, DIDBAM_HWDEFAULTS), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->SetActionMap(format_.get(), nullptr, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->BuildActionMap(nullptr, nullptr, DIDBAM_HWDEFAULTS), DIERR_INVALIDPARAM);
}

TEST_F(KeyboardTest, AcquireNeedsAnActionMapAndSetNeedsTheDeviceUnacquired) {
  EXPECT_EQ(keyboard_->Acquire(), DIERR_INVALIDPARAM);
  Map(keyboard_, format_);
  // DI_NOEFFECT is a success code, so FAILED does not catch a repeated Acquire or Unacquire.
  EXPECT_EQ(keyboard_->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(keyboard_->SetActionMap(format_.get(), nullptr, 0), DIERR_ACQUIRED);
  EXPECT_EQ(keyboard_->SetCooperativeLevel(window_, kForegroundShared), DIERR_ACQUIRED);
  EXPECT_EQ(keyboard_->Unacquire(), DI_OK);
  EXPECT_EQ(keyboard_->Unacquire(), DI_NOEFFECT);
}

TEST_F(KeyboardTest, ReportsOnlyMappedKeysWithTheirActionsInOrder) {
  Map(keyboard_, format_);
  PushKey(SDL_SCANCODE_X, true);
  PushKey(SDL_SCANCODE_SPACE, true);
  PushKey(SDL_SCANCODE_SPACE, true, 1);  // a repeat changes nothing
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_X, false);
  PushKey(SDL_SCANCODE_SPACE, false);
  const Reading reading = ReadAll(keyboard_);
  EXPECT_EQ(reading.last, DI_OK);
  // Of six events, both for X are unmapped and the repeat is no change. Space down, Z down and
  // space up remain.
  ASSERT_EQ(reading.items.size(), 3u);
  EXPECT_EQ(reading.items[0].uAppData, 7u);
  EXPECT_EQ(reading.items[0].dwOfs, 0x39u);
  EXPECT_EQ(reading.items[0].dwData & 0x80, 0x80u);
  EXPECT_EQ(reading.items[1].uAppData, 0u);
  EXPECT_EQ(reading.items[1].dwOfs, 0x2Cu);
  EXPECT_EQ(reading.items[2].uAppData, 7u);
  EXPECT_EQ(reading.items[2].dwData & 0x80, 0u);
  EXPECT_LT(reading.items[0].dwSequence, reading.items[1].dwSequence);
  EXPECT_LT(reading.items[1].dwSequence, reading.items[2].dwSequence);
}

TEST_F(KeyboardTest, SetActionMapHonoursObjectIdsWrittenAfterTheBuild) {
  ASSERT_EQ(keyboard_->BuildActionMap(format_.get(), nullptr, DIDBAM_HWDEFAULTS), DI_OK);
  // The upper part 0x1E selects the key, and 0x0C joins the push and toggle button types 0x04 and
  // 0x08. Action 0 now follows A, so the press of Z below goes unreported.
  format_[0].dwObjID = 0x1E0C;  // the A key, as a button of either type
  ASSERT_EQ(keyboard_->SetActionMap(format_.get(), nullptr, 0), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_A, true);
  const Reading reading = ReadAll(keyboard_);
  ASSERT_EQ(reading.items.size(), 1u);
  EXPECT_EQ(reading.items[0].dwOfs, 0x1Eu);
  EXPECT_EQ(reading.items[0].uAppData, 0u);
}

TEST_F(KeyboardTest, BufferKeepsTheNewest32AndReportsTheOverflow) {
  Map(keyboard_, format_);
  // Twenty presses and releases make 40 items, eight more than the buffer holds. The oldest eight
  // are four whole pairs, so the kept run begins with a press and even indices carry 0x80.
  for (int i = 0; i < 20; ++i) {
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_Z, false);
  }
  DIDEVICEOBJECTDATA items[40]{};
  DWORD count = 40;
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof items[0], items, &count, 0), DI_BUFFEROVERFLOW);
  ASSERT_EQ(count, 32u);
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_EQ(items[i].dwData & 0x80, i % 2 == 0 ? 0x80u : 0u) << i;
    if (i > 0) {
      EXPECT_EQ(items[i].dwSequence, items[i - 1].dwSequence + 1);
    }
  }
  count = 1;
  // The overflow is reported once; the next read finds an empty buffer and plain success.
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof items[0], items, &count, 0), DI_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(KeyboardTest, PeekLeavesItemsAndWrongRecordSizesAreRefused) {
  Map(keyboard_, format_);
  PushKey(SDL_SCANCODE_Z, true);
  DIDEVICEOBJECTDATA item{};
  DWORD count = 1;
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof item - 4, &item, &count, 0), DIERR_INVALIDPARAM);
  // Set again because the refused call may have changed it.
  count = 1;
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof item, &item, &count, DIGDD_PEEK), DI_OK);
  EXPECT_EQ(count, 1u);
  // The peeked item is still there, once, for an ordinary read.
  EXPECT_EQ(ReadAll(keyboard_).items.size(), 1u);
}

TEST_F(KeyboardTest, FocusLossReleasesHeldKeysThenReportsInputLost) {
  Map(keyboard_, format_);
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_SPACE, true);
  PushKey(SDL_SCANCODE_SPACE, false);
  ASSERT_EQ(ReadAll(keyboard_).items.size(), 3u);
  ChangeFocus(platform::WindowEvent::kFocusLost);
  PushKey(SDL_SCANCODE_SPACE, true);  // while in the background: not seen
  const Reading lost = ReadAll(keyboard_);
  // Space was already up, so only the held Z gets a release. That item is delivered before the
  // loss is reported, and later reads give DIERR_NOTACQUIRED.
  ASSERT_EQ(lost.items.size(), 1u);
  EXPECT_EQ(lost.items[0].dwOfs, 0x2Cu);
  EXPECT_EQ(lost.items[0].dwData & 0x80, 0u);
  EXPECT_EQ(lost.last, DIERR_INPUTLOST);
  EXPECT_EQ(ReadAll(keyboard_).last, DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard_->Acquire(), DIERR_OTHERAPPHASPRIO);
  ChangeFocus(platform::WindowEvent::kFocusGained);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  PushKey(SDL_SCANCODE_Z, true);
  // The press counts as a change because the focus loss had already put Z back up.
  EXPECT_EQ(ReadAll(keyboard_).items.size(), 1u);
}

TEST_F(KeyboardTest, BackgroundLevelKeepsReadingWithoutFocus) {
  // Has to precede Map, since the level cannot be changed while the device is acquired.
  ASSERT_EQ(keyboard_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  Map(keyboard_, format_);
  ChangeFocus(platform::WindowEvent::kFocusLost);
  PushKey(SDL_SCANCODE_Z, true);
  const Reading reading = ReadAll(keyboard_);
  EXPECT_EQ(reading.items.size(), 1u);
  EXPECT_EQ(reading.last, DI_OK);
}

TEST_F(KeyboardTest, KeyReleasedAfterReacquiringIsStillReported) {
  Map(keyboard_, format_);
  PushKey(SDL_SCANCODE_Z, true);
  ASSERT_EQ(ReadAll(keyboard_).items.size(), 1u);
  keyboard_->Unacquire();
  ASSERT_EQ(keyboard_->SetActionMap(format_.get(), nullptr, 0), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  // The held state must outlive Unacquire and SetActionMap. If Z were taken as up after
  // reacquiring, this release would be no change and would vanish.
  PushKey(SDL_SCANCODE_Z, false);
  const Reading reading = ReadAll(keyboard_);
  ASSERT_EQ(reading.items.size(), 1u);
  EXPECT_EQ(reading.items[0].dwData & 0x80, 0u);
}

TEST_F(KeyboardTest, ReportsOnlyWhatHappenedAfterItWasAcquired) {
  PushKey(SDL_SCANCODE_Z, true);
  PushKey(SDL_SCANCODE_SPACE, true);
  Map(keyboard_, format_);
  // The earlier presses yield no items, yet the device has to know both keys are down. Otherwise
  // the two releases would change nothing, and only the last press of Z would be reported.
  PushKey(SDL_SCANCODE_SPACE, false);
  PushKey(SDL_SCANCODE_Z, false);
  PushKey(SDL_SCANCODE_Z, true);
  const Reading reading = ReadAll(keyboard_);
  ASSERT_EQ(reading.items.size(), 3u) << "the two presses queued before the acquisition are not reported";
  EXPECT_EQ(reading.items[0].uAppData, 7u);
  EXPECT_EQ(reading.items[0].dwData & 0x80, 0u);
  EXPECT_EQ(reading.items[1].uAppData, 0u);
  EXPECT_EQ(reading.items[1].dwData & 0x80, 0u);
  EXPECT_EQ(reading.items[2].uAppData, 0u);
  EXPECT_EQ(reading.items[2].dwData & 0x80, 0x80u);
}

}  // namespace
}  // namespace dinput_test
