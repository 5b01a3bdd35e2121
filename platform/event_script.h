// A test tool for headless runs: scripted window and keyboard events.
//
// When the environment variable PLATFORM_EVENT_SCRIPT names a file, its lines
//   <when> <event> [<argument>]
// are played into SDL's event queue where the platform takes events from it
// (PeekMessage and the input layer), so they reach the window procedure and
// the input devices as real events would. <when> is either "<n>ms", n
// milliseconds of the process clock after the script was read (at the
// start of the program), or "frame <n>", after the n-th frame presented to a
// window. The events are
//   keydown <SDL scancode name>   a key goes down, e.g. "keydown Escape"
//   keyup <SDL scancode name>     the key comes up again
//   close                         the window's close request (WM_CLOSE)
//   focuslost, focusgained        the program loses or gains the focus
// Each line plays once, when it is due; blank lines and lines starting with
// "#" are skipped. A malformed script ends the program with a message on
// standard error. Nothing happens while the variable is unset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedEvent {
  enum class Trigger { kMilliseconds, kFrame };
  enum class Kind { kKeyDown, kKeyUp, kClose, kFocusLost, kFocusGained };

  Trigger trigger;
  std::uint32_t when;
  Kind kind;
  int scancode;  // SDL_Scancode of the key events
};

// The events of a script's text, or nothing with `error` saying which line is
// wrong and why.
std::optional<std::vector<ScriptedEvent>> ParseEventScript(std::string_view text, std::string& error);

// Reads the script, so that a malformed one stops the program before it
// starts; the platform's main calls it. Without it the script is read at the
// first look at the event queue.
void StartEventScript();

// Internal to the platform: pushes the events that are due. Called before
// SDL's queue is read.
void PlayDueScriptedEvents();

// Internal to the platform: a frame has been presented to a window.
void NoteFramePresented();

}  // namespace platform
