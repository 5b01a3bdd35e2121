// The engine over the platform's input devices, headless: SDL key events
// pushed into SDL's queue reach the registered handler as the game's actions.
#include <SDL.h>
#include <gtest/gtest.h>

#include "game/input/KInputEngineDI.h"
#include "platform/window_state.h"
#include "platform/win_user.h"

namespace {

// Runs the real input engine on a real window handle and follows a key from SDL's queue to the
// handler. The fixture creates the window, the engine, the actions and the bindings in that order,
// then starts the engine. A test pushes keys, calls Update, and reads what the handler stored in
// this one static list, which SetUp empties. Window events take another path: they reach the
// engine only once DispatchMessages has pumped them.
std::vector<KIActionEvent>& Received() {
  static std::vector<KIActionEvent> received;
  return received;
}

void Record(KIActionEvent* event) { Received().push_back(*event); }

// Only the type, state and scancode are filled in; the rest stays zero, so the engine must
// recognise a key by its scancode.
void PushKey(SDL_Scancode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
}

// PeekMessage returns at once when the queue is empty, so the loop drains what is there and never
// blocks.
void DispatchMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Received().clear();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "INPUTENGINETEST";
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, "INPUTENGINETEST", "input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    engine_ = std::make_unique<KInputEngineDI>(GetModuleHandleA(nullptr), window_);
    engine_->SetAxisRange(640, 480);
    engine_->SetSingleDevicePerType(true);
    ASSERT_TRUE(engine_->Initialize()) << engine_->GetErrorText();
    const int keyboard = engine_->FindFreeController(KIControllerKeyboard);
    // Bind writes controller 0 into each binding, so the keyboard has to be found at that index.
    ASSERT_EQ(keyboard, 0);
    const char* names[] = {"The Button", "Left", "Right", "Up", "Down"};
    for (int id = 0; id < 5; ++id) engine_->AddAction(id, names[id]);
    const std::pair<int, int> bindings[] = {{0, 122}, {1, 1048}, {2, 1049}, {3, 1050}, {4, 1051}};
    for (const auto& [id, code] : bindings) Bind(id, 0, code);
    // Slot 1 gives action 0 a second key beside the one in slot 0; using slot 0 again would
    // replace the first.
    Bind(0, 1, 32);
    ASSERT_TRUE(engine_->Start());
    // Drops the key and mouse events queued during set-up, so the first Update sees only what the
    // test pushes.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  }

  void TearDown() override {
    // The engine was given the window's handle, so it goes first; the messages left by the
    // destruction are then drained before the next test.
    engine_.reset();
    DestroyWindow(window_);
    DispatchMessages();
  }

  void Bind(int id, int slot, int code) {
    auto* binding = new KIControlBinding{0, KInputHandler(&Record), KIControlButton, code};
    ASSERT_TRUE(engine_->AssignControl(engine_->FindAction(id), slot, binding)) << engine_->GetErrorText();
  }

  // Reduces each event to its action id and state, where state 0 is a press and 1 a release.
  std::vector<std::pair<int, int>> Dispatched() {
    std::vector<std::pair<int, int>> dispatched;
    for (const KIActionEvent& event : Received()) dispatched.emplace_back(event.actionId, event.state);
    return dispatched;
  }

  HWND window_ = nullptr;
  std::unique_ptr<KInputEngineDI> engine_;
};

TEST_F(EndToEndTest, KeysReachTheHandlerAsTheirActions) {
  const std::pair<SDL_Scancode, int> keys[] = {{SDL_SCANCODE_Z, 0},    {SDL_SCANCODE_SPACE, 0}, {SDL_SCANCODE_LEFT, 1},
                                               {SDL_SCANCODE_RIGHT, 2}, {SDL_SCANCODE_UP, 3},   {SDL_SCANCODE_DOWN, 4}};
  std::vector<std::pair<int, int>> expected;
  for (const auto& [key, id] : keys) {
    PushKey(key, true);
    PushKey(key, false);
    // Each key adds a press and a release in push order: Z gives {0, 0} and {0, 1}, and Space
    // gives the same pair through the second slot.
    expected.insert(expected.end(), {{id, 0}, {id, 1}});
  }
  PushKey(SDL_SCANCODE_X, true);  // bound to nothing
  ASSERT_TRUE(engine_->Update());
  EXPECT_EQ(Dispatched(), expected);
}

TEST_F(EndToEndTest, FocusLossReleasesAHeldKeyAndFocusBringsTheKeyboardBack) {
  PushKey(SDL_SCANCODE_Z, true);
  ASSERT_TRUE(engine_->Update());
  platform::PushWindowEvent(window_, platform::WindowEvent::kFocusLost);
  DispatchMessages();
  ASSERT_TRUE(engine_->Update());
  // No key-up was pushed, so the release {0, 1} can come only from the loss of focus.
  EXPECT_EQ(Dispatched(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
  platform::PushWindowEvent(window_, platform::WindowEvent::kFocusGained);
  DispatchMessages();
  ASSERT_TRUE(engine_->Update());  // acquires again
  // Pushed only after the Update that acquires the keyboard again. The list still holds the two
  // earlier events, which is why the check looks at the last one.
  PushKey(SDL_SCANCODE_UP, true);
  ASSERT_TRUE(engine_->Update());
  EXPECT_EQ(Dispatched().back(), (std::pair<int, int>{3, 0}));
}

}  // namespace
