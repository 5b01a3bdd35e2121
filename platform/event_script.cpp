/*
 * Loads the script once into a single static player and pushes the events that have come due each
 * time PlayDueScriptedEvents runs. Due compares an event with the time since loading or with the
 * frames counted by NoteFramePresented. ParseEventScript reports errors as text and leaves the
 * reaction to its caller; LoadScript prints them and exits with status 2.
 */
#include "platform/event_script.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/user_interface.h"

namespace platform {
namespace {

// The two vectors run in parallel: played[i] belongs to events[i], so they must keep the same
// length. A player without a script simply has no events.
struct ScriptPlayer {
  std::vector<ScriptedEvent> events;
  std::vector<bool> played;
  std::uint32_t startTime = 0;
  std::uint32_t framesPresented = 0;
};

bool ParseNumber(const std::string& text, std::uint32_t& value) {
  // At most nine digits keeps the value below 1,000,000,000, so it fits 32 bits and stoul cannot
  // throw. Signs and an empty text are refused as well.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = static_cast<std::uint32_t>(std::stoul(text));
  return true;
}

// Takes two words for "frame 3" but one for "500ms", leaving the stream at the event name for
// ParseEvent.
bool ParseTrigger(std::istringstream& words, ScriptedEvent& event) {
  std::string first;
  words >> first;
  if (first == "frame") {
    std::string count;
    words >> count;
    event.trigger = ScriptedEvent::Trigger::kFrame;
    return ParseNumber(count, event.when);
  }
  event.trigger = ScriptedEvent::Trigger::kMilliseconds;
  // For "500ms" the last two of five characters are cut and "500" is parsed; the length test
  // refuses a bare "ms".
  return first.size() > 2 && first.ends_with("ms") && ParseNumber(first.substr(0, first.size() - 2), event.when);
}

// An empty result means the line is correct.
std::string ParseEvent(std::istringstream& words, ScriptedEvent& event) {
  std::string name;
  std::string argument;
  words >> name >> argument;
  std::string rest;
  if (words >> rest) return "unexpected \"" + rest + "\"";
  const bool isKey = name == "keydown" || name == "keyup";
  if (isKey) {
    event.kind = name == "keydown" ? ScriptedEvent::Kind::kKeyDown : ScriptedEvent::Kind::kKeyUp;
    // A missing argument arrives as an empty name, which SDL does not know either, so it is
    // reported as an unknown key.
    event.scancode = SDL_GetScancodeFromName(argument.c_str());
    return event.scancode == SDL_SCANCODE_UNKNOWN ? "unknown key \"" + argument + "\"" : "";
  }
  if (name == "close") {
    event.kind = ScriptedEvent::Kind::kClose;
  } else if (name == "focuslost") {
    event.kind = ScriptedEvent::Kind::kFocusLost;
  } else if (name == "focusgained") {
    event.kind = ScriptedEvent::Kind::kFocusGained;
  } else {
    return "unknown event \"" + name + "\"";
  }
  return argument.empty() ? "" : "unexpected \"" + argument + "\"";
}

bool Skipped(const std::string& line) {
  // Including the carriage return makes blank lines from files with Windows line ends count as
  // blank.
  const std::size_t start = line.find_first_not_of(" \t\r");
  return start == std::string::npos || line[start] == '#';
}

ScriptPlayer LoadScript() {
  ScriptPlayer player;
  const char* path = std::getenv("PLATFORM_EVENT_SCRIPT");
  if (path == nullptr) return player;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "PLATFORM_EVENT_SCRIPT: cannot read \"%s\"\n", path);
    std::exit(2);
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::string error;
  std::optional<std::vector<ScriptedEvent>> events = ParseEventScript(text.str(), error);
  if (!events) {
    std::fprintf(stderr, "PLATFORM_EVENT_SCRIPT: %s: %s\n", path, error.c_str());
    std::exit(2);
  }
  player.events = std::move(*events);
  player.played.assign(player.events.size(), false);
  // Taken after parsing, so the millisecond triggers count from here and not from the start of the
  // process.
  player.startTime = timeGetTime();
  return player;
}

ScriptPlayer& Player() {
  // The first call loads the script, whichever entry point makes it; later changes to the
  // environment variable have no effect.
  static ScriptPlayer player = LoadScript();
  return player;
}

// The program's window: the first one that has an SDL window.
Uint32 ProgramWindowId() {
  // Looked up anew for every push, since the window may not exist yet when the script is read. An
  // id of 0 means no window.
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (window->sdl != nullptr) return SDL_GetWindowID(window->sdl);
  }
  return 0;
}

void Push(const ScriptedEvent& scripted) {
  SDL_Event event{};
  const Uint32 window = ProgramWindowId();
  switch (scripted.kind) {
    case ScriptedEvent::Kind::kKeyDown:
    case ScriptedEvent::Kind::kKeyUp: {
      const bool down = scripted.kind == ScriptedEvent::Kind::kKeyDown;
      event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      event.key.windowID = window;
      event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      event.key.keysym.scancode = static_cast<SDL_Scancode>(scripted.scancode);
      // Derived from the scancode through the current keyboard layout, so code that reads the key
      // symbol sees the same key.
      event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
      break;
    }
    case ScriptedEvent::Kind::kClose:
    case ScriptedEvent::Kind::kFocusLost:
    case ScriptedEvent::Kind::kFocusGained:
      event.type = SDL_WINDOWEVENT;
      event.window.windowID = window;
      event.window.event = scripted.kind == ScriptedEvent::Kind::kClose       ? SDL_WINDOWEVENT_CLOSE
                           : scripted.kind == ScriptedEvent::Kind::kFocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                                              : SDL_WINDOWEVENT_FOCUS_GAINED;
      break;
  }
  SDL_PushEvent(&event);
}

bool Due(const ScriptedEvent& event, const ScriptPlayer& player) {
  // At or past the mark counts as due, so an event still plays if several frames went by between
  // two looks.
  if (event.trigger == ScriptedEvent::Trigger::kFrame) return player.framesPresented >= event.when;
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 is 512
  // ms.
  return timeGetTime() - player.startTime >= event.when;
}

}  // namespace

std::optional<std::vector<ScriptedEvent>> ParseEventScript(std::string_view text, std::string& error) {
  std::vector<ScriptedEvent> events;
  std::istringstream lines{std::string(text)};
  std::string line;
  // Skipped lines are counted too, so the number in an error matches the line in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (Skipped(line)) continue;
    std::istringstream words(line);
    ScriptedEvent event{};
    // ParseEvent runs just when the trigger was read correctly, as it carries on in the same
    // stream. The first bad line discards the whole script.
    std::string problem = ParseTrigger(words, event) ? ParseEvent(words, event) : "no \"<n>ms\" or \"frame <n>\"";
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return std::nullopt;
    }
    events.push_back(event);
  }
  return events;
}

void PlayDueScriptedEvents() {
  ScriptPlayer& player = Player();
  // Before SDL's event system is up nothing is marked as played, so events already due wait for a
  // later call. The script has been loaded by then.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  // Scans the whole list because the lines need not be in order of time. Events due in the same
  // call are pushed in the order of the file.
  for (std::size_t i = 0; i < player.events.size(); ++i) {
    if (player.played[i] || !Due(player.events[i], player)) continue;
    player.played[i] = true;
    Push(player.events[i]);
  }
}

// The count runs with or without a script, and frames presented before SDL's queue is first read
// are included.
void NoteFramePresented() { Player().framesPresented += 1; }

// Called for its side effect: the first Player call reads the script and may end the program.
void StartEventScript() { Player(); }

}  // namespace platform
