/*
 * ApplyCommandLine walks the line once and hands each token to ApplyToken, which looks it up in a
 * table whose functions write straight into Game.
 */
#include "game/shell/CommandLine.h"

#include <cstring>

#include "game/shell/GameState.h"

namespace {

struct Switch {
  const char* name;
  void (*apply)();
};

const Switch kSwitches[] = {
    {"-2d", [] { Game.Acceleration3D = false; }},
    {"-3d", [] { Game.Acceleration3D = true; }},
    {"-win", [] { Game.FullScreen = false; }},
    {"-full", [] { Game.FullScreen = true; }},
    {"-nosound", [] { Game.SoundOff = true; }},
    {"-novsync", [] { Game.VerticalSync = false; }},
    {"-noaa", [] { Game.AntiAliasing = false; }},
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* token, const char* name) {
  for (; *token != '\0' && *name != '\0'; ++token, ++name) {
    // Only the token is lowered, so names in the table must be written in lower case.
    if (LowerAscii(*token) != *name) return false;
  }
  // Both strings must end together: "-windowed" does not match "-win".
  return *token == *name;
}

void ApplyToken(const char* token) {
  for (const Switch& option : kSwitches) {
    if (EqualIgnoringCase(token, option.name)) option.apply();
  }
}

}  // namespace

void ApplyCommandLine(char* commandLine) {
  if (commandLine == nullptr) return;
  char* token = commandLine;
  for (;;) {
    char* blank = std::strchr(token, ' ');
    // The blank is overwritten, so the buffer must be writable. Two blanks in a row yield an empty
    // token, which matches no switch.
    if (blank != nullptr) *blank = '\0';
    ApplyToken(token);
    if (blank == nullptr) return;
    token = blank + 1;
  }
}
